// The VAT-era demo: its month of bills saved, totalled and posted without a
// refusal, and the bill-wise reports agreeing with the documents.
#include "programs/vat/vat_demo.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "data/company_globals.h"
#include "engine/table.h"
#include "engine/text.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/money.h"
#include "programs/vat/bill_reports.h"
#include "report/xmlobj.h"
#include "support/temp_dir.h"

namespace orv::programs::vat {
namespace {

class VatDemoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tmp = new orv::testing::TempDir("orv_vat_demo");
    made = new VatDemo(buildVatDemo((tmp->dir / "demo").string()));
  }
  static void TearDownTestSuite() {
    delete made;
    delete tmp;
  }
  void SetUp() override { accounts::openDemoCompany(session, (tmp->dir / "demo").string()); }
  void TearDown() override { session.workspace().closeAll(); }

  // The total row's cell of a column heading.
  static std::string totalOf(const report::xmlobj& x, const Layout& l, const std::string& heading) {
    long column = 0;
    for (std::size_t i = 0; i < l.columns.size(); ++i)
      if (l.columns[i].heading == heading) column = static_cast<long>(i + 1);
    long lastRow = 0;
    std::string value;
    for (const report::Cell& c : x.workbook().cells)
      if (c.row >= lastRow && c.column == column) {
        lastRow = c.row;
        value = c.value;
      }
    return value;
  }

  static orv::testing::TempDir* tmp;
  static VatDemo* made;
  ScriptedUi ui;
  Session session{ui};
};

orv::testing::TempDir* VatDemoTest::tmp = nullptr;
VatDemo* VatDemoTest::made = nullptr;

TEST_F(VatDemoTest, TheMonthIsSavedAndPostedInTheVatEra) {
  EXPECT_EQ(made->refusedLines, 0);
  EXPECT_EQ(made->refusedDocuments, 0);
  EXPECT_EQ(made->messages, 0) << made->firstMessage;
  // A month of bills and the annexures' own: three cash sales, a cash, a
  // capital-goods and an out-of-state purchase.
  EXPECT_EQ(made->sales, 29 + 3);
  EXPECT_EQ(made->purchases, 7 + 3);
  const data::CompanyGlobals& g = data::companyGlobals(session);
  EXPECT_EQ(g.dtbegfyr, "20160401");
  EXPECT_FALSE(g.GSTAPPLY);
  // Every category of the VAT demo appears on some sales bill.
  std::set<std::string> categories;
  engine::Table& h2 = accounts::companyTable(session, "twslh2");
  for (h2.goTop(); !h2.eof(); h2.skip()) categories.insert(h2.trimmed("f_mstcat"));
  EXPECT_EQ(categories, (std::set<std::string>{"T11", "T14", "T15", "T16", "T17", "T18", "T10", "F10", "P10"}));
  // Posted: the sales bills' ledger rows balance.
  Amount ledger;
  engine::Table& lgr = accounts::companyTable(session, "lgr");
  for (lgr.goTop(); !lgr.eof(); lgr.skip()) ledger += Amount::ofStored(lgr.text("amt"));
  EXPECT_EQ(ledger, Amount());
}

// VAT 08 Part I's NET AMOUNT total is the month's within-state sales bills'
// netamt; VAT 07's BILL AMOUNT the within-state purchase bills' with VAT.
TEST_F(VatDemoTest, ReportTotalsAgreeWithTheDocuments) {
  Amount salesNet, purchaseNet, purchaseVat;
  long withinStatePurchases = 0;
  engine::Table& sales = accounts::companyTable(session, "twslh");
  for (sales.goTop(); !sales.eof(); sales.skip()) {
    const std::string book = sales.trimmed("f_mbook");
    if (!sales.logical("outofst") && book.size() >= 2 && book[0] == 'S' && book[1] >= '0' && book[1] <= '3')
      salesNet += Amount::ofStored(sales.text("netamt"));
  }
  engine::Table& purchases = accounts::companyTable(session, "tpurh");
  for (purchases.goTop(); !purchases.eof(); purchases.skip()) {
    // The supplier notes are not purchase bills.
    if (purchases.logical("outofst") || purchases.trimmed("f_mbook") == "PCR") continue;
    const Amount vat = Amount::ofStored(purchases.text("lstamt"));
    if (vat.isZero()) continue;
    ++withinStatePurchases;
    purchaseNet += Amount::ofStored(purchases.text("netamt"));
    purchaseVat += vat;
  }
  ASSERT_FALSE(salesNet.isZero());
  ASSERT_GT(withinStatePurchases, 0);
  report::xmlobj x(session, data::companyGlobals(session));
  const BillRun v08 = printBillReport(session, x, BillReport::Vat08, made->from, made->to);
  EXPECT_EQ(v08.bills, made->sales);
  const Layout l08 = billLayout(BillReport::Vat08, taxCategories(session));
  EXPECT_EQ(totalOf(x, l08, "NET AMOUNT"), Decimal(salesNet.paise(), 2).text() + "00");
  // 5 %, 14 % and 14.5 % sales carry VAT that VAT 08 Part I has no column for.
  EXPECT_EQ(v08.vatInNoColumn.count(percent(5)), 1u);
  EXPECT_EQ(v08.vatInNoColumn.count(percent(14, 50)), 1u);

  const BillRun v07 = printBillReport(session, x, BillReport::Vat07, made->from, made->to);
  EXPECT_EQ(v07.bills, withinStatePurchases);
  const Layout l07 = billLayout(BillReport::Vat07, taxCategories(session));
  EXPECT_EQ(totalOf(x, l07, "BILL AMOUNT"), Decimal(purchaseNet.paise(), 2).text() + "00");
  EXPECT_EQ(totalOf(x, l07, "VAT PAID"), Decimal(purchaseVat.paise(), 2).text() + "00");
  // The out-of-state supplier's bills are in Register I only.
  const BillRun r1 = printBillReport(session, x, BillReport::PurchaseRegister1, made->from, made->to);
  const BillRun r2 = printBillReport(session, x, BillReport::PurchaseRegister2, made->from, made->to);
  EXPECT_EQ(r1.bills, made->purchases);
  EXPECT_LT(r2.bills, r1.bills);
}

}  // namespace
}  // namespace orv::programs::vat
