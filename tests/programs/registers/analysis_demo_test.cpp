// The sales analyses on the demo company as the installation tool makes it:
// the salesman's month by make with commission, his receipt under its
// party's city, the areas of the customers' cities.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../accounts/golden.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/money.h"
#include "engine/table.h"
#include "programs/registers/analysis.h"
#include "programs/registers/analysis_demo.h"
#include "programs/stock/agent_demo.h"
#include "programs/stock/demo_additions.h"
#include "programs/vouchers/demo_vouchers.h"
#include "report/xmlobj.h"
#include "support/temp_dir.h"

namespace orv::programs::registers {
namespace {

using accounts::testing::rowTexts;

class AnalysisDemoCompany : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new orv::testing::TempDir("orv_analysis_demo");
    data::buildDemo(dir_->str());
    const accounts::DemoDocuments docs = accounts::postDemoDocuments(dir_->str());
    ASSERT_EQ(docs.messages, 0) << docs.firstMessage;
    ASSERT_EQ(vouchers::postDemoVouchers(dir_->str()).refusal, "");
    ASSERT_EQ(stock::postDemoAdditions(dir_->str()).refusal, "");
    ASSERT_EQ(stock::postDemoAgent(dir_->str()).refusal, "");
    made_ = new AnalysisDemo(postDemoAnalyses(dir_->str()));
  }
  static void TearDownTestSuite() {
    delete made_;
    delete dir_;
  }
  void SetUp() override {
    ASSERT_NE(made_, nullptr);
    ASSERT_EQ(made_->refusal, "");
    data::CompanyGlobals& g = accounts::openDemoCompany(session, dir_->str());
    start = Date::fromStored(g.dtbegfyr);
  }
  void TearDown() override { session.workspace().closeAll(); }

  // Whether any cell of the workbook holds `text` exactly.
  bool holds(const std::string& text) const {
    for (const report::Cell& c : x.workbook().cells)
      if (c.value == text) return true;
    return false;
  }
  // The row whose first cell is `first` (0: none).
  long rowOf(const std::string& first) const { return accounts::testing::workbookRowOf(x, first); }

  static orv::testing::TempDir* dir_;
  static AnalysisDemo* made_;
  ScriptedUi ui;
  Session session{ui};
  Date start;
  report::xmlobj x{session, report::CompanyHeading{"DEMO", "", "", ""}};
};
orv::testing::TempDir* AnalysisDemoCompany::dir_ = nullptr;
AnalysisDemo* AnalysisDemoCompany::made_ = nullptr;

TEST_F(AnalysisDemoCompany, TheSalesmansMonthByMake) {
  EXPECT_EQ(made_->rates, 2);
  // The second month: the agent's sales of the demo's make and of the
  // second make (the handsets with the rate per piece come with a later
  // step of the demo; the keyboard road sees them on the whole demo).
  const SalesmanOptions o{start.addDays(30).stored(), start.addDays(60).stored(), kDemoAnalysisAgent, "COUNTER SALES",
                          "", true};
  const AnalysisRun run = salesmanSales(session, x, o);
  ASSERT_EQ(run.outcome, AnalysisOutcome::Written);
  const long second = rowOf("CELLTECH"), first = rowOf("DEMO BRANDS");
  ASSERT_GT(second, 0);
  ASSERT_GT(first, 0);
  EXPECT_LT(second, first) << "makes by name";
  EXPECT_EQ(rowTexts(x, second)[1].rfind("SCREEN GUARD", 0), 0u) << "the second make's product and pack";
}

TEST_F(AnalysisDemoCompany, TheReceiptUnderItsPartysCity) {
  ASSERT_FALSE(made_->receiptKey.empty());
  const AnalysisRun run =
      salesmanCollection(session, x, {start.stored(), start.addDays(29).stored(), kDemoAnalysisAgent, "COUNTER SALES",
                                      "", false});
  ASSERT_EQ(run.outcome, AnalysisOutcome::Written);
  const long row = rowOf("MEHTA TELECOM");
  ASSERT_GT(row, 0);
  EXPECT_EQ(rowTexts(x, row), (std::vector<std::string>{"MEHTA TELECOM", "MUMBAI", "2500.0000"}));
  EXPECT_EQ(run.totals.amt, Amount::rupees(2500));
}

TEST_F(AnalysisDemoCompany, TheCustomersCitiesAreAreasWithTheirBills) {
  std::vector<std::string> codes, names;
  engine::Table& ara = accounts::companyTable(session, "ara");
  for (ara.setOrder(""), ara.goTop(); !ara.eof(); ara.skip()) {
    codes.push_back(ara.trimmed("code"));
    names.push_back(ara.trimmed("name"));
  }
  EXPECT_EQ(static_cast<int>(names.size()), 1 + made_->areas) << "PUNE was there";
  EXPECT_NE(std::find(names.begin(), names.end(), "MUMBAI"), names.end()) << "the second customer's city";
  const AnalysisRun run =
      areaSales(session, x, {start.stored(), start.addDays(29).stored(), "001", "DEMO BRANDS", codes});
  ASSERT_EQ(run.outcome, AnalysisOutcome::Written);
  EXPECT_GT(rowOf("Area : PUNE"), 0);
  EXPECT_GT(rowOf("ANAND MOBILE CENTRE"), 0);
}

}  // namespace
}  // namespace orv::programs::registers
