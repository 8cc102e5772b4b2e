// The demo company's cash book and day book over its first month: the cash
// sales, the cash received with invoices and the cash purchases stand in the
// cash book day by day, the book's closing is its account's trial balance
// figure, and the day book's days balance and close on the cash in hand.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "data/company_globals.h"
#include "data/installation.h"
#include "engine/table.h"
#include "engine/workspace.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/book_print.h"
#include "programs/accounts/day_book.h"
#include "programs/accounts/day_book_print.h"
#include "programs/accounts/demo_cash_book.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/demo_openings.h"
#include "programs/accounts/money.h"
#include "programs/accounts/trialbld.h"
#include "programs/posting/book_rows.h"
#include "programs/posting/cash_book.h"
#include "programs/vouchers/demo_vouchers.h"
#include "support/temp_dir.h"

namespace orv::programs::accounts::testing {
namespace {

class DemoBooks : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    tmp_ = new orv::testing::TempDir("orv_demo_books");
    data::buildDemo(tmp_->dir.string());
    documents_ = postDemoDocuments(tmp_->dir.string());
    postDemoOpenings(tmp_->dir.string());
    vouchers_ = vouchers::postDemoVouchers(tmp_->dir.string());
  }
  static void TearDownTestSuite() {
    delete tmp_;
    tmp_ = nullptr;
  }
  void SetUp() override { g_ = &openDemoCompany(session, tmp_->dir.string()); }
  void TearDown() override { session.workspace().closeAll(); }

  std::string monthEnd() const { return Date::fromStored(g_->dtbegfyr).addDays(30).stored(); }

  static orv::testing::TempDir* tmp_;
  static DemoDocuments documents_;
  static vouchers::DemoVouchers vouchers_;
  ScriptedUi ui;
  Session session{ui};
  data::CompanyGlobals* g_ = nullptr;
};
orv::testing::TempDir* DemoBooks::tmp_ = nullptr;
DemoDocuments DemoBooks::documents_;
vouchers::DemoVouchers DemoBooks::vouchers_;

TEST_F(DemoBooks, CashBookHoldsTheMonthsCashDocumentsAndClosesOnItsTrialBalanceFigure) {
  ASSERT_EQ(documents_.messages, 0) << documents_.firstMessage;
  ASSERT_EQ(documents_.refusedLines, 0);
  EXPECT_EQ(documents_.cashSales, 3);
  EXPECT_EQ(documents_.cashPurchases, 2);
  ASSERT_TRUE(vouchers_.refusal.empty()) << vouchers_.refusal;
  const std::string cashSales = trim(g_->cshsls), cashPurchase = trim(g_->cshpur);
  ASSERT_FALSE(cashSales.empty());
  ASSERT_FALSE(cashPurchase.empty());

  const std::vector<posting::BookRow> rows = posting::bookRows(session, "C01", "");
  const std::vector<posting::BookNarration> narrations = posting::bookNarrations(session, rows);
  int sales = 0, purchases = 0, received = 0;
  std::set<std::string> days;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const posting::BookRow& r = rows[i];
    if (r.date > monthEnd()) continue;
    if (r.account == cashSales && r.amt.positive()) ++sales;
    if (r.account == cashPurchase && r.amt.negative()) ++purchases;
    if (narrations[i][0].rfind("REC CASH VIDE", 0) == 0) ++received;
    days.insert(r.date);
  }
  EXPECT_EQ(sales, 3);
  EXPECT_EQ(purchases, 2);
  EXPECT_EQ(received, 10) << "cash received with every third of the 30 invoices";
  EXPECT_GT(days.size(), 10u);

  // The print shows them day by day, and its last balance is the book's.
  report::xmlobj x(session, *g_);
  BookPrintOptions o;
  o.book = "C01";
  o.from = g_->dtbegfyr;
  o.to = monthEnd();
  ASSERT_TRUE(printFinancialBook(session, x, o));
  std::string lastBalance;
  bool cashSaleLine = false, cashPurchaseLine = false;
  for (const report::Cell& c : x.workbook().cells) {
    if (c.column == 3 && c.value == "CASH SALES A/C") cashSaleLine = true;
    if (c.column == 3 && c.value == "CASH PURCHASE A/C") cashPurchaseLine = true;
  }
  EXPECT_TRUE(cashSaleLine);
  EXPECT_TRUE(cashPurchaseLine);
  Amount closing;
  for (const posting::BookRow& r : rows)
    if (r.date <= monthEnd()) closing = r.bal;
  EXPECT_EQ(closing, posting::bookBalance(session, "C01", monthEnd()));

  // The trial balance gives the book's account as the negated balance.
  trialbld(session, false, monthEnd());
  engine::Table& mas = companyTable(session, "mas");
  Amount account;
  bool found = false;
  for (mas.goTop(); !mas.eof(); mas.skip())
    if (mas.trimmed("code") == "C01BBB") {
      account = paiseOf(mas.text("clbal"));
      found = true;
    }
  ASSERT_TRUE(found);
  EXPECT_EQ(account, -closing);
}

TEST_F(DemoBooks, DayBookOfTheMonthBalancesEachDayAndClosesOnTheCashInHand) {
  const DayBook book = dayBook(session, g_->dtbegfyr, monthEnd());
  const std::string cashSales = trim(g_->cshsls);
  EXPECT_GE(std::count_if(book.credit.begin(), book.credit.end(),
                          [&](const DayBookRow& r) { return r.account == cashSales && r.book == "C01"; }),
            3);
  EXPECT_EQ(book.closing, posting::bookBalance(session, "C01", monthEnd()));
  report::xmlobj x(session, *g_);
  printDayBook(session, x, book, {false, 0});
  // Every day's total row carries the same total on both sides.
  int totals = 0;
  for (const report::Cell& c : x.workbook().cells) {
    if (c.column != 3 || c.value != "Total") continue;
    std::string left, right;
    for (const report::Cell& d : x.workbook().cells) {
      if (d.row != c.row) continue;
      if (d.column == 1) left = d.value;
      if (d.column == 5) right = d.value;
    }
    EXPECT_EQ(left, right) << "row " << c.row;
    EXPECT_FALSE(left.empty());
    ++totals;
  }
  EXPECT_GT(totals, 10);
}

// The benchmark company: its cash and journal rows keep the trial balance
// balanced and the bank book holds a third of the rows.
TEST(DemoCashBook, RowsSplitOverTheBooksAndTheTrialBalanceBalances) {
  orv::testing::TempDir tmp("orv_demo_cash_rows");
  const DemoCashBook demo = buildDemoCashBook((tmp.dir / "demo").string(), 300, 40);
  EXPECT_EQ(demo.bankRows, 100);
  EXPECT_EQ(demo.cashRows, 200);
  EXPECT_EQ(demo.journalLines, 40);
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = openDemoCompany(session, (tmp.dir / "demo").string());
  EXPECT_EQ(posting::bookRows(session, "B01", "").size(), 101u);  // with its opening row
  trialbld(session, false, g.dtendfyr);
  Amount sum;
  engine::Table& mas = companyTable(session, "mas");
  for (mas.goTop(); !mas.eof(); mas.skip()) sum += paiseOf(mas.text("clbal"));
  EXPECT_EQ(sum, Amount());
  EXPECT_EQ(companyTable(session, "tjll").recordCount(), 40u);
  session.workspace().closeAll();
}

// The installation tool makes the same company from its command line, and
// refuses a row count that is not a number before anything is written.
TEST(DemoCashBook, InstallationToolBuildsItFromTheCommandLine) {
  orv::testing::TempDir tmp("orv_demo_cash_admin");
  auto run = [](const std::string& args, std::string& out) {
    out.clear();
    const std::string cmd = std::string(ORV_BINARY_DIR) + "/src/app/orv-admin " + args + " 2>&1";
    FILE* pipe = ::popen(cmd.c_str(), "r");
    if (pipe == nullptr) return -1;
    char buf[512];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string out;
  const std::string dir = (tmp.dir / "demo").string();
  EXPECT_EQ(run("demo --cash-rows 12x " + dir, out), 2) << out;
  EXPECT_FALSE(std::filesystem::exists(tmp.dir / "demo" / "controls"));
  ASSERT_EQ(run("demo --cash-rows 30 --journal-lines 4 " + dir, out), 0) << out;
  EXPECT_NE(out.find("20 cash book rows, 10 bank book rows and 4 journal lines"), std::string::npos) << out;
  EXPECT_NE(out.find("Demo installation ready in "), std::string::npos) << out;
}

}  // namespace
}  // namespace orv::programs::accounts::testing
