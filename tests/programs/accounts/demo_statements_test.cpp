// The account statements on the demo company: every account's monthly
// summary agrees with its ledger (the month's debits and credits, the
// closing balance), and the demo party's interest statement takes its
// rate and credit days from the account master.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "data/installation.h"
#include "engine/table.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/demo_openings.h"
#include "programs/accounts/interest_statement.h"
#include "programs/accounts/ledger.h"
#include "programs/accounts/ledger_summary.h"
#include "programs/accounts/money.h"
#include "support/temp_dir.h"

namespace orv::programs::accounts::testing {
namespace {

namespace fs = std::filesystem;

TEST(DemoStatements, MonthlySummariesAgreeWithTheLedgers) {
  orv::testing::TempDir tmp("orv_demo_statements");
  const fs::path dir = tmp.dir / "demo";
  data::buildDemo(dir.string());
  ASSERT_EQ(postDemoDocuments(dir.string()).messages, 0);
  ASSERT_EQ(postDemoOpenings(dir.string()).messages, 0);

  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = ::orv::programs::accounts::openDemoCompany(session, dir.string());

  int withRows = 0;
  for (const SummaryAccount& a : ledgerSummaryAccounts(session)) {
    SCOPED_TRACE(a.code);
    const LedgerSummary s = ledgerSummary(session, a.code, g.dtbegfyr, g.dtendfyr, false);
    const AccountLedger l = accountLedger(session, {a.code, g.dtbegfyr, g.dtendfyr, ""});
    Amount debits, credits;
    for (const SummaryPeriod& p : s.periods) {
      debits += p.debits;
      credits += p.credits;
    }
    EXPECT_EQ(s.opening, l.opening);
    EXPECT_EQ(debits, l.debits);
    EXPECT_EQ(credits, l.credits);
    EXPECT_EQ(s.closing, l.closing);
    if (!s.periods.empty()) ++withRows;
  }
  EXPECT_GT(withRows, 3);

  // The demo party: its month's row and its ledger balance.
  const LedgerSummary anand = ledgerSummary(session, "A00001", g.dtbegfyr, g.dtendfyr, false);
  const AccountLedger ledger = accountLedger(session, {"A00001", g.dtbegfyr, g.dtendfyr, ""});
  // Its sales and receipts fall in one month: one row with the month's
  // debits and credits, closing at the ledger's balance.
  ASSERT_EQ(anand.periods.size(), 1u);
  EXPECT_EQ(anand.periods[0].debits, ledger.debits);
  EXPECT_EQ(anand.periods[0].credits, ledger.credits);
  EXPECT_FALSE(anand.periods[0].debits.isZero());
  EXPECT_EQ(anand.closing, ledger.closing);

  // Its interest statement at the rate and credit days the master holds.
  engine::Table& accounts = companyTable(session, "mas");
  accounts.setOrder("code");
  ASSERT_TRUE(accounts.seek("A00001"));
  InterestInput in;
  in.account = "A00001";
  in.from = g.dtbegfyr;
  in.to = g.dtendfyr;
  in.rate = Decimal::ofStored(accounts.text("intrate"));
  in.creditDays = static_cast<int>(accounts.number("crday"));
  const InterestResult r = interestStatement(session, in);
  ASSERT_EQ(r.fault, InterestFault::None);
  EXPECT_EQ(r.statement.creditTotal - r.statement.debitTotal, ledger.closing);
  session.workspace().closeAll();
}

}  // namespace
}  // namespace orv::programs::accounts::testing
