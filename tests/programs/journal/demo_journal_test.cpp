// The demo's journal vouchers: saved through the journal save after the
// cash and bank vouchers, they keep the trial balance balanced, settle the
// bill-wise customer's invoice with its discount, show in the journal
// browser's list, and the customer's ledger opens the voucher.
#include "programs/journal/demo_journal.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "data/installation.h"
#include "engine/table.h"
#include "engine/workspace.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/day_book.h"
#include "programs/accounts/depreciation.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/demo_openings.h"
#include "programs/accounts/ledger.h"
#include "programs/accounts/trialbld.h"
#include "programs/journal/journal_list.h"
#include "programs/journal/journal_save.h"
#include "programs/vouchers/demo_vouchers.h"
#include "support/temp_dir.h"

namespace orv::programs::journal {
namespace {

namespace acc = programs::accounts;

// Posts a demo company to a temporary directory once for the suite, then reads its journal
// vouchers back through the trial balance, journal list, ledger, day book and register. The
// documents, openings and other vouchers are posted before the journals, whose result stays in
// `made_` so that tests can find the settlement by its key. Each test opens a new session on the
// same files, so anything a test posts remains for the next. The depreciation test adds a voucher
// and therefore has to run after the test that expects six register lines.
class DemoJournalCompany : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    tmp_ = new orv::testing::TempDir("orv_demo_journal");
    data::buildDemo(tmp_->dir.string());
    acc::postDemoDocuments(tmp_->dir.string());
    acc::postDemoOpenings(tmp_->dir.string());
    vouchers::postDemoVouchers(tmp_->dir.string());
    made_ = postDemoJournal(tmp_->dir.string());
  }
  static void TearDownTestSuite() {
    delete tmp_;
    tmp_ = nullptr;
  }
  void SetUp() override {
    ::orv::programs::accounts::openDemoCompany(session, tmp_->dir.string());
  }
  void TearDown() override { session.workspace().closeAll(); }

  // Static because gtest creates a new fixture object for each test, while the posted company has
  // to outlast them all.
  static orv::testing::TempDir* tmp_;
  static DemoJournal made_;
  // Declared before `session`, which is constructed from it; members are built in declaration
  // order and destroyed in reverse.
  ScriptedUi ui;
  Session session{ui};
};
orv::testing::TempDir* DemoJournalCompany::tmp_ = nullptr;
DemoJournal DemoJournalCompany::made_;

TEST_F(DemoJournalCompany, VouchersAreSavedBalancedAndTheTrialBalanceBalances) {
  EXPECT_EQ(made_.refusal, "");
  ASSERT_EQ(made_.vouchers, 3);
  EXPECT_TRUE(ui.calls.empty()) << "the opening finds no unbalanced journal voucher";
  // Has to run before the loop, which takes the closing balances from `clbal` in the `mas` table
  // and not from a returned value.
  acc::trialbld(session, false, data::companyGlobals(session).dtendfyr);
  Amount sum;
  engine::Table& mas = *session.workspace().byAlias("mas");
  // Balances are signed, debits negative and credits positive, so a plain sum of zero means that
  // the two sides agree.
  for (mas.goTop(); !mas.eof(); mas.skip()) sum += Amount::ofStored(mas.text("clbal"));
  EXPECT_TRUE(sum.isZero()) << sum;
  const auto v = readJournal(session, made_.settlementKey);
  ASSERT_TRUE(v.has_value());
  EXPECT_TRUE(v->total().isZero());
  // An ASSERT, because the next check indexes the second line and must not run on a shorter
  // voucher.
  ASSERT_EQ(v->lines.size(), 2u);
  EXPECT_FALSE(v->lines[1].disc.isZero()) << "the rest of the invoice taken as discount";
}

// Works in two passes over `olgr`: the first learns which bill the settlement refers to, the
// second adds up the customer's rows for that bill.
TEST_F(DemoJournalCompany, TheInvoiceIsSettledWithItsDiscount) {
  engine::Table& olgr = *session.workspace().byAlias("olgr");
  std::string bndt, bn;
  Amount settled;
  // There is no break, so the last row with the voucher's key supplies the bill date, number and
  // amount. If no row matches, `bndt` stays empty and the assertion after the loop stops the test.
  for (olgr.goTop(); !olgr.eof(); olgr.skip())
    if (olgr.record().trimmed("unq") == journalLedgerKey(made_.settlementKey)) {
      bndt = olgr.record().trimmed("bndt");
      // Read untrimmed, and compared untrimmed in the second pass, so the padding of the bill
      // number counts in the match.
      bn = olgr.record().text("bn");
      settled = Amount::ofStored(olgr.text("amt")) + Amount::ofStored(olgr.text("disc"));
    }
  ASSERT_FALSE(bndt.empty());
  // Discount and TDS settle the bill along with the amount, while interest is taken off because it
  // pays no part of the bill. An invoice of -1,000 met by 900 with 100 discount comes to zero.
  Amount open;
  for (olgr.goTop(); !olgr.eof(); olgr.skip())
    if (olgr.record().trimmed("bndt") == bndt && olgr.record().text("bn") == bn &&
        olgr.record().trimmed("f_mas") == "A00001")
      open += Amount::ofStored(olgr.text("amt")) + Amount::ofStored(olgr.text("disc")) -
              Amount::ofStored(olgr.text("intr")) + Amount::ofStored(olgr.text("tds"));
  EXPECT_TRUE(open.isZero()) << open;
  EXPECT_TRUE(settled.positive());
}

TEST_F(DemoJournalCompany, BrowserListsItAndThePartysLedgerOpensIt) {
  const auto lines = journalBranchLines(session, "000000");
  // The list has a row for each voucher line, not for each voucher: three vouchers give six rows,
  // two of them the settlement's.
  EXPECT_EQ(lines.size(), 6u);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const JournalListLine& l) { return l.key == made_.settlementKey; }),
            2);
  const data::CompanyGlobals& g = data::companyGlobals(session);
  const acc::AccountLedger ledger = acc::accountLedger(session, {"A00001", g.dtbegfyr, g.dtendfyr, ""});
  // Stays on the first matching row even if the voucher has several in this ledger. It points into
  // `ledger.lines`, so `ledger` must stay alive and unchanged while it is used.
  const acc::LedgerLine* line = nullptr;
  for (const acc::LedgerLine& l : ledger.lines)
    if (l.unq == journalLedgerKey(made_.settlementKey) && line == nullptr) line = &l;
  ASSERT_NE(line, nullptr);
  const acc::LedgerDrill drill = acc::ledgerDrillDown(session, "A00001", *line);
  EXPECT_EQ(drill.kind, acc::LedgerDrill::Kind::Open);
  EXPECT_EQ(drill.screen, "acc/jrnlshowadd");
  EXPECT_EQ(drill.menuid, "jrnbvc");
  // The drill-down gives back the bare voucher key, whereas the ledger row was matched on the form
  // made by `journalLedgerKey`.
  EXPECT_EQ(drill.unq, made_.settlementKey);
}

TEST_F(DemoJournalCompany, DayBookAndJournalRegisterShowThem) {
  const data::CompanyGlobals& g = data::companyGlobals(session);
  const acc::JournalRegister reg = acc::journalRegister(session, g.dtbegfyr, g.dtendfyr);
  EXPECT_EQ(reg.lines.size(), 6u);
  const acc::DayBook day = acc::dayBook(session, g.dtbegfyr, g.dtendfyr);
  int journal = 0;
  // Both sides are searched because a balanced voucher has a credit line and a debit line. Here
  // the book code and the bare key are separate fields, so both are compared.
  for (const auto* side : {&day.credit, &day.debit})
    for (const acc::DayBookRow& r : *side) journal += r.book == "J01" && r.unq == made_.settlementKey;
  EXPECT_GE(journal, 2) << "both lines of the settlement";
}

// The chart lists the demo's furniture, and "Yes" posts one journal voucher
// that the asset's ledger, the journal register and the trial balance show.
TEST_F(DemoJournalCompany, DepreciationOfTheFurnitureIsPostedAsOneJournalVoucher) {
  const acc::DepreciationSetup setup = acc::readDepreciationSetup(session);
  ASSERT_EQ(setup.refusal, "");
  EXPECT_EQ(setup.account, "D00002");
  ASSERT_EQ(setup.assets.size(), 1u);
  const acc::DepreciationChart chart = acc::depreciationChart(session, setup.assets);
  // 50,000.00 opening and 18,000.00 bought in April, at 10%.
  EXPECT_EQ(chart.depreciationTotal, Amount::rupees(6800));
  const data::CompanyGlobals& g = data::companyGlobals(session);
  const acc::DepreciationPosting posted = acc::postDepreciation(session, setup, chart, g.dtendfyr);
  ASSERT_EQ(posted.refusal, "");
  const auto v = readJournal(session, posted.key);
  ASSERT_TRUE(v.has_value());
  EXPECT_TRUE(v->total().isZero());
  const acc::JournalRegister reg = acc::journalRegister(session, g.dtbegfyr, g.dtendfyr);
  // The depreciation account is debited, hence the negative amount, and the voucher carries the
  // last day of the financial year.
  EXPECT_EQ(std::count_if(reg.lines.begin(), reg.lines.end(),
                          [&](const acc::JournalEntry& l) {
                            return l.account == "D00002" && l.amt == -Amount::rupees(6800) && l.date == g.dtendfyr;
                          }),
            1);
  const acc::AccountLedger ledger = acc::accountLedger(session, {"F00002", g.dtbegfyr, g.dtendfyr, ""});
  EXPECT_EQ(std::count_if(ledger.lines.begin(), ledger.lines.end(),
                          [&](const acc::LedgerLine& l) { return l.unq == journalLedgerKey(posted.key); }),
            1);
  acc::trialbld(session, false, g.dtendfyr);
  Amount sum, furniture;
  engine::Table& mas = *session.workspace().byAlias("mas");
  for (mas.goTop(); !mas.eof(); mas.skip()) {
    sum += Amount::ofStored(mas.text("clbal"));
    if (mas.record().trimmed("code") == "F00002") furniture = Amount::ofStored(mas.text("clbal"));
  }
  EXPECT_TRUE(sum.isZero()) << sum;
  // An asset has a debit balance, so the expected value is negative: 50,000 + 18,000 - 6,800 gives
  // -61,200.
  EXPECT_EQ(furniture, -Amount::rupees(50000 + 18000 - 6800));
  // Posted again, the voucher is replaced, not added to.
  const acc::DepreciationPosting again = acc::postDepreciation(session, setup, chart, g.dtendfyr);
  ASSERT_EQ(again.refusal, "");
  // The second posting leaves nothing under the first key, so a key kept from an earlier posting
  // no longer finds a voucher.
  EXPECT_FALSE(readJournal(session, posted.key).has_value());
}

}  // namespace
}  // namespace orv::programs::journal
