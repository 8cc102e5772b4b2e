// The full demo as `orv-admin demo` makes it: every pack's stock ledger
// opens and closes on the stock statement's figures and the running stock,
// the trial balance takes its closing stock from the stock statement's
// valuation, and the trading account shows the opening stock's value.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "../accounts/golden.h"
#include "data/company_globals.h"
#include "engine/table.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/demo_final_accounts.h"
#include "programs/accounts/demo_openings.h"
#include "programs/accounts/final_accounts.h"
#include "programs/accounts/money.h"
#include "programs/accounts/tbal_print.h"
#include "programs/accounts/trialbld.h"
#include "programs/stock/stock_ledger.h"
#include "programs/stock/stock_lists.h"
#include "programs/stock/stock_summary.h"
#include "report/xmlobj.h"
#include "support/temp_dir.h"

namespace orv::programs::stock {
namespace {

int admin(const std::string& args, std::string& out) {
  out.clear();
  const std::string cmd = std::string(ORV_BINARY_DIR) + "/src/app/orv-admin " + args + " 2>&1";
  FILE* pipe = ::popen(cmd.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buf[512];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  const int status = ::pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class DemoStockBooks : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    tmp_ = new orv::testing::TempDir("orv_demo_stock_books");
    dir_ = (tmp_->dir / "demo").string();
    made_ = admin("demo " + dir_, madeOut_);
  }
  static void TearDownTestSuite() {
    delete tmp_;
    tmp_ = nullptr;
  }
  void SetUp() override {
    ASSERT_EQ(made_, 0) << madeOut_;
    g_ = &accounts::openDemoCompany(session, dir_);
  }
  void TearDown() override { session.workspace().closeAll(); }

  static orv::testing::TempDir* tmp_;
  static std::string dir_, madeOut_;
  static int made_;
  ScriptedUi ui;
  Session session{ui};
  data::CompanyGlobals* g_ = nullptr;
};
orv::testing::TempDir* DemoStockBooks::tmp_ = nullptr;
std::string DemoStockBooks::dir_, DemoStockBooks::madeOut_;
int DemoStockBooks::made_ = -1;

// Periods of the year: the whole year, and a window inside it whose opening
// holds the first months' documents.
TEST_F(DemoStockBooks, EveryPacksLedgerOpensAndClosesOnTheStatementsFigures) {
  const Date start = Date::fromStored(g_->dtbegfyr);
  const struct {
    const char* name;
    std::string from, to;
  } periods[] = {{"the year", g_->dtbegfyr, g_->dtendfyr},
                 {"the third month", start.addDays(58).stored(), start.addDays(89).stored()}};
  std::size_t listed = 0;
  for (const auto& period : periods) {
    SCOPED_TRACE(period.name);
    std::vector<StockSummaryRow> rows = everyProductPack(session);
    StockScope scope;
    scope.from = period.from;
    scope.to = period.to;
    smstkgen(session, rows, scope);
    ASSERT_GT(rows.size(), 8u);
    for (const StockSummaryRow& r : rows) {
      StockLedgerScope s;
      s.product = r.code;
      s.pack = r.f_mpack;
      s.from = period.from;
      s.to = period.to;
      s.busstype = static_cast<int>(g_->BUSSTYPE);
      const StockLedger l = smstklgr(session, s);
      EXPECT_EQ(l.rows.front().figure.minor, r.tobal.minor) << r.code << "/" << r.f_mpack << " " << r.name;
      EXPECT_EQ(l.closing.minor, r.tbal.minor) << r.code << "/" << r.f_mpack << " " << r.name;
      EXPECT_EQ(l.closing.notation, r.tbal.notation) << r.code << "/" << r.f_mpack << " " << r.name;
      listed += l.rows.size() - 1;
    }
  }
  EXPECT_GT(listed, 100u) << "the demo's documents are listed";

  // Over the year the statement closes on the running stock of every pack.
  std::vector<StockSummaryRow> rows = everyProductPack(session);
  StockScope scope;
  scope.from = g_->dtbegfyr;
  scope.to = g_->dtendfyr;
  smstkgen(session, rows, scope);
  std::map<std::pair<std::string, std::string>, Decimal> closing;
  for (const StockSummaryRow& r : rows) closing[{r.code, r.f_mpack}] = r.tbal.notation;
  engine::Table& packs = accounts::companyTable(session, "mprdp");
  int compared = 0;
  for (packs.goTop(); !packs.eof(); packs.skip(), ++compared) {
    const std::pair<std::string, std::string> pack(packs.trimmed("code"), packs.trimmed("f_mpack"));
    EXPECT_EQ(closing[pack], Decimal::ofStored(packs.text("qty"))) << pack.first << "/" << pack.second;
  }
  EXPECT_GT(compared, 8);
}

// The stock statement valued at the last purchase rate, as a clerk prints
// it, and the trial balance built as on the same day.
TEST_F(DemoStockBooks, TrialBalancesClosingStockIsTheStockStatementsValue) {
  StatementChoice choice;
  choice.from = g_->dtbegfyr;
  choice.to = g_->dtendfyr;
  choice.rateChoice = 4;
  const Statement statement = stockStatement(session, choice);
  StatementPrint print;
  print.categories = taxCategories(session);
  print.rateChoice = 4;
  report::xmlobj x(session, *g_);
  const StatementTotals totals = printStockStatement(x, statement, choice, print);
  ASSERT_TRUE(totals.total.positive());

  const accounts::TrialBuild built = accounts::trialbld(session, false, g_->dtendfyr);
  Amount stock, balance;
  for (const accounts::TrialAccount& a : built.accounts) {
    balance += a.balance;
    if (a.code == accounts::kDemoClosingStockAccount) stock = a.balance;
  }
  EXPECT_EQ(stock.magnitude(), totals.total) << "the statement's printed total";
  EXPECT_TRUE(stock.positive()) << "a credit of the closing stock account";
  EXPECT_TRUE(balance.isZero()) << balance.text();
  std::map<std::string, Amount> byCategory(totals.byCategory.begin(), totals.byCategory.end());
  engine::Table& stc = accounts::companyTable(session, "stc");
  for (stc.goTop(); !stc.eof(); stc.skip())
    EXPECT_EQ(Amount::ofStored(stc.text("clstock")), byCategory[stc.trimmed("code")]) << stc.trimmed("code");
}

// The opening stock the demo enters on the year's first day stands on the
// trading account's debit side, at the stock statement's opening value, on
// the screen and in the print.
TEST_F(DemoStockBooks, TradingAccountShowsTheOpeningStock) {
  std::vector<StockSummaryRow> rows = everyProductPack(session);
  StockScope scope;
  scope.from = g_->dtbegfyr;
  scope.to = g_->dtendfyr;
  scope.rateChoice = 4;
  smstkgen(session, rows, scope);
  Decimal opening;
  for (const StockSummaryRow& r : rows) opening = opening + r.tobalval;
  const Amount want = Amount::of(opening);
  ASSERT_TRUE(want.positive());

  accounts::trialbld(session, false, g_->dtendfyr);
  const accounts::FinalAccounts trading = accounts::finalAccounts(session, accounts::FinalStatement::Trading);
  Amount shown;
  for (const accounts::FinalSchedule& s : trading.left)
    if (s.code == "C06") shown = s.amount;
  EXPECT_EQ(shown, want) << "the opening stock's schedule";
  bool onTheRight = false;
  for (const accounts::FinalSchedule& s : trading.right) onTheRight = onTheRight || s.code == "C06";
  EXPECT_FALSE(onTheRight);

  report::xmlobj x(session, *g_);
  accounts::finalAccountsPrint(x, trading, accounts::trialAccounts(session), true);
  const std::string text = accounts::testing::workbookText(x);
  EXPECT_NE(text.find("OPENING STOCK A/C"), std::string::npos);
  const std::string figure = want.text();
  EXPECT_NE(text.find(figure.substr(0, figure.size() - 3)), std::string::npos) << figure;
}

}  // namespace
}  // namespace orv::programs::stock
