// The product analyses on the demo company as the installation tool makes
// it: the screen guard kept in boxes of 12 sold by the piece in the second
// month, the chargers bought and sold with scheme and trade discount in the
// third.
#include <gtest/gtest.h>

#include <string>

#include "../accounts/golden.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "engine/table.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/money.h"
#include "programs/registers/analysis_demo.h"
#include "programs/registers/analysis_product.h"
#include "programs/registers/analysis_product_demo.h"
#include "programs/registers/analysis_scheme.h"
#include "programs/stock/demo_additions.h"
#include "programs/vouchers/demo_vouchers.h"
#include "report/xmlobj.h"
#include "support/temp_dir.h"

namespace orv::programs::registers {
namespace {

using accounts::testing::rowTexts;

class ProductSalesAnalysisDemo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new orv::testing::TempDir("orv_product_analysis_demo");
    data::buildDemo(dir_->str());
    const accounts::DemoDocuments docs = accounts::postDemoDocuments(dir_->str());
    ASSERT_EQ(docs.messages, 0) << docs.firstMessage;
    ASSERT_EQ(vouchers::postDemoVouchers(dir_->str()).refusal, "");
    ASSERT_EQ(stock::postDemoAdditions(dir_->str()).refusal, "");
    ASSERT_EQ(postDemoAnalyses(dir_->str()).refusal, "");
    made_ = new ProductAnalysisDemo(postDemoDiscounts(dir_->str()));
  }
  static void TearDownTestSuite() {
    delete made_;
    delete dir_;
  }
  void SetUp() override {
    ASSERT_NE(made_, nullptr);
    ASSERT_EQ(made_->refusal, "");
    ASSERT_FALSE(made_->sale.empty());
    data::CompanyGlobals& g = accounts::openDemoCompany(session, dir_->str());
    start = Date::fromStored(g.dtbegfyr);
    home = session.globals().branchcode;
  }
  void TearDown() override { session.workspace().closeAll(); }

  static inline orv::testing::TempDir* dir_ = nullptr;
  static inline ProductAnalysisDemo* made_ = nullptr;
  ScriptedUi ui;
  Session session{ui};
  Date start;
  std::string home;
  report::xmlobj x{session, report::CompanyHeading{"DEMO", "", "", ""}};
};

// The second month of book S01 at the head office: cash and credit sales
// make the bills' net; the screen guard's 29 pieces of its box pack show
// as 2 boxes and 5 pieces.
TEST_F(ProductSalesAnalysisDemo, BookS01OfTheSecondMonth) {
  ProductSalesOptions o;
  o.book = "S01";
  o.branch = home;
  o.from = start.addDays(30).stored();
  o.to = start.addDays(59).stored();
  const ProductSalesRun run = productSales(session, x, o);
  ASSERT_EQ(run.outcome, ProductSalesOutcome::Written);
  Amount net;
  engine::Table& h = accounts::companyTable(session, "twslh");
  for (h.setOrder(""), h.goTop(); !h.eof(); h.skip())
    if (h.trimmed("f_mbook") == "S01" && h.trimmed("date") >= o.from && h.trimmed("date") <= o.to &&
        h.trimmed("f_mbrnch") == home)
      net += Amount::ofStored(h.text("netamt"));
  ASSERT_FALSE(net.isZero());
  EXPECT_EQ(run.summary.cash + run.summary.credit, run.summary.total);
  EXPECT_EQ(run.summary.total, net);
  long guard = 0;
  for (const report::Cell& c : x.workbook().cells)
    if (c.column == 1 && c.value.rfind(stock::kDemoScreenGuard, 0) == 0 && c.value.find("BOX") != std::string::npos)
      guard = c.row;
  ASSERT_GT(guard, 0);
  EXPECT_EQ(rowTexts(x, guard)[4], "2.0500");
}

// The third month: the chargers' scheme and trade discount received on the
// purchase and given on the invoice (a scheme of Rs. 30 on one line, 3%
// trade discount on the other's Rs. 750).
TEST_F(ProductSalesAnalysisDemo, SchemeAndTradeDiscountOfTheThirdMonth) {
  const SchemeDiscountRun run =
      schemeDiscountRows(session, {start.addDays(60).stored(), start.addDays(89).stored(), ""});
  ASSERT_EQ(run.rows.size(), 1u);
  const SchemeDiscountRow& r = run.rows[0];
  EXPECT_EQ(r.product, kDemoPercentProduct);
  EXPECT_TRUE(r.schpur.positive());
  EXPECT_TRUE(r.trdpur.positive());
  EXPECT_EQ(r.schsal, Amount::rupees(30));
  EXPECT_EQ(r.trdsal, Amount::fromPaise(2250));
  EXPECT_TRUE(r.schop.isZero() && r.trdop.isZero());
}

}  // namespace
}  // namespace orv::programs::registers
