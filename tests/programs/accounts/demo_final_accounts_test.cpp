// The demo company's final accounts after a Build as on the month's end:
// the gross profit is the trading accounts' postings plus the closing stock,
// the balance sheet's difference is the net profit, and the debtors'
// annexure lists both customers at the balances their ledgers close at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "data/installation.h"
#include "engine/table.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/annexure.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/demo_final_accounts.h"
#include "programs/accounts/final_accounts.h"
#include "programs/accounts/ledger.h"
#include "programs/accounts/tbal_print.h"
#include "programs/accounts/trialbld.h"
#include "support/temp_dir.h"

namespace orv::programs::accounts::testing {
namespace {

TEST(DemoFinalAccounts, MonthEndStatementsAgreeWithTheLedgerAndTheStock) {
  orv::testing::TempDir tmp("orv_demo_final");
  data::buildDemo(tmp.dir.string());
  const DemoDocuments made = postDemoDocuments(tmp.dir.string());
  ASSERT_EQ(made.messages, 0) << made.firstMessage;
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = ::orv::programs::accounts::openDemoCompany(session, tmp.dir.string());
  EXPECT_EQ(trim(g.cdinve), kDemoInventoryAccount);  // found at opening by its type

  const std::string monthEnd = Date::fromStored(g.dtbegfyr).addDays(29).stored();
  // Build as the form's Build does: the closing-stock window gets a value
  // typed for every tax category.
  Amount typedStock;
  int n = 0;
  setTrialBalanceDate(session, monthEnd);
  trialbld(session, true, monthEnd, [&](std::vector<ClosingStockLine>& lines) {
    for (ClosingStockLine& l : lines) {
      l.clstock = Amount::fromPaise(100025) * ++n;
      typedStock += l.clstock;
    }
  });
  ASSERT_GT(n, 0);

  // The trading accounts' postings up to the month's end, read from the ledger itself.
  std::map<std::string, std::string> scheduleOf;
  Amount trading, profitAndLoss;
  {
    engine::Table& accounts = companyTable(session, "mas");
    for (accounts.goTop(); !accounts.eof(); accounts.skip()) {
      const std::string schedule = accounts.trimmed("f_msch");
      scheduleOf[accounts.trimmed("code")] = schedule;
      // Their openings, when the demo gives them any.
      if (schedule.rfind('C', 0) == 0) trading += paiseOf(accounts.text("opbal"));
      if (schedule.rfind('D', 0) == 0) profitAndLoss += paiseOf(accounts.text("opbal"));
    }
  }
  {
    engine::Table& lgr = companyTable(session, "lgr");
    for (lgr.goTop(); !lgr.eof(); lgr.skip()) {
      if (lgr.text("date") > monthEnd) continue;
      const std::string head = scheduleOf[lgr.trimmed("f_mas")].substr(0, 1);
      if (head == "C") trading += paiseOf(lgr.text("amt"));
      if (head == "D") profitAndLoss += paiseOf(lgr.text("amt"));
    }
  }
  ASSERT_FALSE(trading.isZero());
  const FinalAccounts t = finalAccounts(session, FinalStatement::Trading);
  EXPECT_EQ(t.asOn, monthEnd);
  EXPECT_EQ(t.trading, trading + typedStock);  // sales less purchases plus closing stock
  ASSERT_GT(t.trading, Amount());
  EXPECT_EQ(t.result.label, "GROSS PROFIT");
  EXPECT_EQ(t.result.amount, t.trading);

  const FinalAccounts pl = finalAccounts(session, FinalStatement::ProfitAndLoss);
  EXPECT_EQ(pl.gross.amount, t.trading);
  const Amount net = trading + typedStock + profitAndLoss;
  EXPECT_EQ(pl.result.label, net > Amount() ? "NET PROFIT" : "NET LOSS");
  EXPECT_EQ(pl.result.amount, net.magnitude());

  // The books balance, so the balance sheet's difference is the net profit.
  const FinalAccounts bs = finalAccounts(session, FinalStatement::BalanceSheet);
  EXPECT_EQ(bs.result.label, "DIFFERENCE IN BALANCE SHEET");
  EXPECT_EQ(bs.result.left, net > Amount());
  EXPECT_EQ(bs.result.amount, pl.result.amount);
  bool stockListed = false;
  for (const FinalSchedule& s : bs.right)
    if (s.code == "B06") stockListed = s.amount == typedStock;
  EXPECT_TRUE(stockListed);

  // SUNDRY DEBTORS prints as annexure A and lists both customers, each at
  // the balance its ledger from the annexure closes at.
  const auto debtors = std::find_if(bs.right.begin(), bs.right.end(), [](const FinalSchedule& s) { return s.code == "B02"; });
  ASSERT_NE(debtors, bs.right.end());
  EXPECT_EQ(debtors->anex, "A");
  const Annexure a = annexure(session, AnnexureMode::BySchedule, "B02");
  std::vector<std::string> codes;
  for (const AnnexureAccount& acc : a.accounts) {
    codes.push_back(acc.code);
    const AccountLedger l = accountLedger(session, annexureLedgerScope(session, acc.code));
    EXPECT_EQ(l.closing, acc.balance) << acc.code;
    EXPECT_FALSE(l.lines.empty()) << acc.code;
  }
  EXPECT_EQ(codes, (std::vector<std::string>{"A00001", "M00001"}));
  EXPECT_EQ(a.debits, debtors->amount);
  session.workspace().closeAll();
}

}  // namespace
}  // namespace orv::programs::accounts::testing
