// The demo's agent, made through the masters', documents', billing, charges
// and voucher saves: the books still agree, and the agent's challan ledger
// and interest sheet show what was entered.
#include "programs/stock/agent_demo.h"

#include <gtest/gtest.h>

#include <string>

#include "data/company_globals.h"
#include "data/installation.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/demo_openings.h"
#include "programs/accounts/trialbld.h"
#include "programs/inv/posting_check.h"
#include "programs/journal/demo_journal.h"
#include "programs/stock/agent_challans.h"
#include "programs/stock/agent_outstanding.h"
#include "programs/stock/pending_challans.h"
#include "programs/stock/demo_additions.h"
#include "programs/stock/godown_demo.h"
#include "programs/stock/stock_rebuild.h"
#include "programs/vouchers/demo_vouchers.h"
#include "support/figures.h"
#include "support/temp_dir.h"

namespace orv::programs::stock {
namespace {

// Google Test builds a new fixture object for each test, so ui, session and g are fresh every
// time, while the demo directory and the DemoAgent result are static and shared. A test that wrote
// to the company's files would change what the other tests read.
class DemoAgentTest : public ::testing::Test {
 protected:
  // Runs once, before the first test. The postings all go into one directory, and the agent is
  // posted last, so the books the tests open already hold the other demo entries as well. made_
  // keeps what postDemoAgent returned, which the tests compare with what they read back.
  static void SetUpTestSuite() {
    tmp_ = new orv::testing::TempDir("orv_demo_agent");
    const std::string dir = tmp_->dir.string();
    data::buildDemo(dir);
    accounts::postDemoDocuments(dir);
    accounts::postDemoOpenings(dir);
    vouchers::postDemoVouchers(dir);
    journal::postDemoJournal(dir);
    postDemoGodowns(dir);
    postDemoAdditions(dir);
    made_ = new DemoAgent(postDemoAgent(dir));
  }
  static void TearDownTestSuite() {
    delete made_;
    delete tmp_;
  }
  void SetUp() override { g = &accounts::openDemoCompany(session, tmp_->dir.string()); }
  // Closes the tables the test opened while session is still alive; the fixture's members are
  // destroyed only after this.
  void TearDown() override { session.workspace().closeAll(); }

  static orv::testing::TempDir* tmp_;
  static DemoAgent* made_;
  // Must stay declared before session, because members are initialised in declaration order and
  // session is constructed from ui.
  ScriptedUi ui;
  Session session{ui};
  data::CompanyGlobals* g = nullptr;
};

orv::testing::TempDir* DemoAgentTest::tmp_ = nullptr;
DemoAgent* DemoAgentTest::made_ = nullptr;

TEST_F(DemoAgentTest, IsSavedAndLeavesTheBooksAndTheStockAgreeing) {
  // A non-empty refusal stops the test here, since the checks below would say nothing useful about
  // an agent that was not saved.
  ASSERT_EQ(made_->refusal, "");
  EXPECT_EQ(made_->challans.size(), 5u);
  EXPECT_FALSE(made_->invoice.empty());
  for (const auto& year : inv::installationYears(tmp_->dir.string())) {
    const inv::YearCheck check = inv::checkYear(tmp_->dir.string(), year, false);
    EXPECT_TRUE(check.mismatches.empty()) << check.mismatches.size() << " documents disagree, the first "
                                          << (check.mismatches.empty() ? "" : check.mismatches[0].problem);
  }
  EXPECT_TRUE(stockDifferences(session, "").empty());
  const accounts::TrialBuild built = accounts::trialbld(session, false, Date::today().stored());
  // Debit and credit balances carry opposite signs, so in books that agree the sum over the
  // accounts comes to zero.
  Amount balance;
  for (const accounts::TrialAccount& a : built.accounts) balance += a.balance;
  EXPECT_TRUE(balance.isZero()) << balance;
}

TEST_F(DemoAgentTest, LedgerListsTheFiveChallansTheInvoicesChargesOnceAndTheReceipt) {
  ASSERT_EQ(made_->refusal, "");
  const std::optional<ChallanAgent> agent = challanAgent(session, made_->agent);
  ASSERT_TRUE(agent.has_value());
  EXPECT_EQ(agent->name, kDemoAgentName);
  EXPECT_EQ(agent->intrate, Decimal::whole(18));
  EXPECT_EQ(agent->crday, 10);
  ChallanOptions o;
  o.from = g->dtbegfyr;
  o.to = g->dtendfyr;
  o.rate = agent->intrate;
  o.creditDays = agent->crday;
  const AgentRows rows = gatherAgentRows(session, *agent, o.to);
  // Counting by kind shows a charge repeated for the second billed challan: rto or insurance would
  // then be 2 instead of 1. Charges are negative and the receipt is positive.
  int challans = 0, rto = 0, insurance = 0, receipts = 0, other = 0;
  for (const ChallanRow& r : rows.rows) {
    switch (r.kind) {
      case ChallanRowKind::Challan: ++challans; break;
      case ChallanRowKind::Rto: ++rto; EXPECT_FIGURE(r.amt, -1500.00); break;
      case ChallanRowKind::Insurance: ++insurance; EXPECT_FIGURE(r.amt, -2500.00); break;
      case ChallanRowKind::Receipt: ++receipts; EXPECT_FIGURE(r.amt, 20000.00); break;
      case ChallanRowKind::Debit: ++other; break;
    }
  }
  EXPECT_EQ(challans, 5);
  EXPECT_EQ(rto, 1);
  EXPECT_EQ(insurance, 1);
  EXPECT_EQ(receipts, 1);
  EXPECT_EQ(other, 0);
  // The first two challans carry the invoice's number.
  ASSERT_GE(rows.rows.size(), 4u);
  // Without this check the comparison of rows 0 and 3 would also pass for two challans that both
  // had a zero number. The Rto row at index 1 and the next challan at index 3 show the charges
  // standing between the two challans of one invoice.
  EXPECT_NE(rows.rows[0].bn, 0);
  EXPECT_EQ(rows.rows[1].kind, ChallanRowKind::Rto);
  EXPECT_EQ(rows.rows[3].kind, ChallanRowKind::Challan);
  EXPECT_EQ(rows.rows[3].bn, rows.rows[0].bn);

  const ChallanStatement s = challanStatement(*agent, rows.rows, o);
  EXPECT_FIGURE(s.crTotal, 20000.00);
  EXPECT_TRUE(s.intDrTotal > 0);
  // rfind with position 0 can match only at the start of the string, so this is a starts-with
  // test.
  EXPECT_EQ(s.interestLine().rfind("Interest Receivable :", 0), 0u);
  report::xmlobj x(session, *g);
  printChallanLedger(x, s, o);
  EXPECT_GT(x.workbook().cells.size(), 50u);

  // The receipt pays the oldest challan first.
  const InterestSheet sheet = interestSheet(*agent, rows.rows, o);
  // front() on an empty vector is undefined, so this has to stop the test rather than just record
  // a failure.
  ASSERT_FALSE(sheet.lines.empty());
  const InterestSheetLine& first = sheet.lines.front();
  ASSERT_TRUE(first.bill.has_value());
  EXPECT_EQ(first.bill->kind, ChallanRowKind::Challan);
  EXPECT_EQ(first.bill->unq, made_->challans.front());
  // The expected date is counted from the start of the financial year: for a year beginning 1
  // April, 55 days on is 26 May.
  EXPECT_EQ(first.crDate, Date::fromStored(g->dtbegfyr).addDays(55).stored());
  EXPECT_FIGURE(sheet.crTotal, 20000.00);
}

TEST_F(DemoAgentTest, OutstandingSumsToTheLedgersLastBalanceAndThePendingReportListsTheUnbilledChallans) {
  ASSERT_EQ(made_->refusal, "");
  const std::optional<ChallanAgent> agent = challanAgent(session, made_->agent);
  ASSERT_TRUE(agent.has_value());
  const std::string asOn = g->dtendfyr;
  const auto handover = prepareChallanOutstanding(session, {made_->agent}, asOn, 30, 60, 90);
  ASSERT_TRUE(handover.has_value());
  EXPECT_EQ(handover->accounts, std::vector<std::string>{made_->account});
  const std::vector<accounts::DueRow> dues = challanDues(session, *handover);
  ASSERT_FALSE(dues.empty());

  // Only the dates are set; rate and creditDays keep their defaults, because this test reads just
  // the running balance.
  ChallanOptions o;
  o.from = g->dtbegfyr;
  o.to = asOn;
  const ChallanStatement s = challanStatement(*agent, gatherAgentRows(session, *agent, asOn).rows, o);
  ASSERT_FALSE(s.rows.empty());
  // A negative balance is what the agent owes, as with the charges, while the dues are positive. A
  // last balance of -5000 must therefore match open items adding up to 5000.
  const Amount last = s.rows.back().bal;
  EXPECT_TRUE(last.negative()) << last;
  Amount open, aged;
  // open sums the items and aged sums their four age columns, so equal totals mean no amount was
  // dropped or counted twice in the ageing. With 10 credit days, an item dated 40 days before asOn
  // has an oday of 30.
  for (const accounts::DueRow& r : dues) {
    open += r.amt;
    aged += r.ag1 + r.ag2 + r.ag3 + r.ago;
    EXPECT_EQ(r.f_mas, made_->account);
    // Each item is aged from its own date less the account's credit days.
    EXPECT_EQ(r.oday, Date::fromStored(asOn).daysSince(Date::fromStored(r.date.view())) - agent->crday) << r.bn;
  }
  EXPECT_EQ(open, -last);
  EXPECT_EQ(aged, open);

  // The pending challans of the year, every branch: the three challans the
  // invoice did not bill, beside their party's ledger balance.
  const std::vector<PendingParty> parties = pendingChallans(session, {g->dtbegfyr, asOn, false, ""});
  std::size_t listed = 0;
  for (const PendingParty& p : parties) {
    listed += p.challans.size();
    Amount ledger;
    engine::Table& mas = *session.workspace().byAlias("mas");
    // seek searches by the current order, so the code order must be set first.
    mas.setOrder("code");
    ASSERT_TRUE(mas.seek(p.code, engine::CompareMode::Prefix)) << p.code;
    ledger = Amount::ofStored(mas.record().raw(mas.fieldIndex("opbal")));
    engine::Table& lgr = *session.workspace().byAlias("lgr");
    // Recomputes the party's balance independently of the report: the opening balance plus each
    // ledger row for that account, with no date limit. The scan starts again from the top for each
    // party.
    for (lgr.goTop(); !lgr.eof(); lgr.skip())
      if (lgr.trimmed("f_mas") == p.code) ledger += Amount::ofStored(lgr.record().raw(lgr.fieldIndex("amt")));
    EXPECT_EQ(p.ledger, ledger) << p.code;
  }
  std::size_t unbilled = 0;
  engine::Table& h = *session.workspace().byAlias("topenh");
  // Counts the expected challans straight from the table: an empty bunq means not billed, and both
  // ends of the date range are included.
  for (h.goTop(); !h.eof(); h.skip())
    if (h.trimmed("bunq").empty() && h.trimmed("date") >= g->dtbegfyr && h.trimmed("date") <= asOn) ++unbilled;
  EXPECT_EQ(listed, unbilled);
  // The equality above would also hold at 0 and 0. Five challans less the two on the invoice leave
  // three, and other parties' unbilled challans may add to that.
  EXPECT_GE(listed, 3u);
}

}  // namespace
}  // namespace orv::programs::stock
