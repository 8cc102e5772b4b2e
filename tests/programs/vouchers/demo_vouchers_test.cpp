// The demo's cash and bank vouchers: saved through the voucher save, they
// keep the trial balance balanced; the bill-wise customer's ledger opens the
// bank receipt, a changed amount asks for a new adjustment, and the edited
// receipt shows in the ledger and the trial balance.
#include "programs/vouchers/demo_vouchers.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "data/installation.h"
#include "engine/table.h"
#include "engine/workspace.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/demo_openings.h"
#include "programs/accounts/ledger.h"
#include "programs/accounts/money.h"
#include "programs/accounts/trialbld.h"
#include "programs/posting/outstanding.h"
#include "programs/vouchers/bill_settlement.h"
#include "programs/vouchers/voucher_save.h"
#include "support/temp_dir.h"

namespace orv::programs::vouchers {
namespace {

namespace acc = programs::accounts;

// Builds one demo company on disk for the whole suite and checks it from two sides: the balances
// the trial balance works out, and one bank receipt followed from ledger to edit and back. The
// setup posts documents, openings and vouchers in that order and keeps the results in static
// members, while a fresh session opens the same directory for each test. The second test changes
// the stored receipt, so the first reads the receipt's amount from the voucher instead of fixing a
// number, and holds whichever of them runs first.
class DemoCompany : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    tmp_ = new orv::testing::TempDir("orv_demo_vouchers");
    data::buildDemo(tmp_->dir.string());
    // The result is kept so that a test can show the first message if a document failed to post.
    documents_ = acc::postDemoDocuments(tmp_->dir.string());
    acc::postDemoOpenings(tmp_->dir.string());  // as orv-admin demo does, before the vouchers
    made_ = postDemoVouchers(tmp_->dir.string());
  }
  static void TearDownTestSuite() {
    delete tmp_;
    tmp_ = nullptr;
  }
  void SetUp() override {
    ::orv::programs::accounts::openDemoCompany(session, tmp_->dir.string());
  }
  // Closes this test's tables, so the next session on the shared directory does not meet them
  // still open.
  void TearDown() override { session.workspace().closeAll(); }

  // The trial balance's accounts summed (zero when balanced), and one
  // account's closing balance.
  std::pair<Amount, Amount> trial(const std::string& code) {
    // Must come first: the loop below reads the closing balances that this build leaves in the
    // accounts table.
    acc::trialbld(session, false, data::companyGlobals(session).dtendfyr);
    Amount sum, one;
    engine::Table& mas = *session.workspace().byAlias("mas");
    for (mas.goTop(); !mas.eof(); mas.skip()) {
      // Credits are positive and debits negative, which is why a balanced company sums to zero.
      const Amount b = Amount::ofStored(mas.text("clbal"));
      sum += b;
      // Stays at its default when no account has the code, so a caller expecting zero would not
      // notice a missing account.
      if (mas.trimmed("code") == code) one = b;
    }
    return {sum, one};
  }
  std::optional<acc::LedgerLine> ledgerLine(const std::string& account, const std::string& key) {
    const data::CompanyGlobals& g = data::companyGlobals(session);
    // Covers the whole financial year, from its first day to its last. The first line with the
    // full voucher key, book included, is the one returned.
    const acc::AccountLedger l = acc::accountLedger(session, {account, g.dtbegfyr, g.dtendfyr, ""});
    for (const acc::LedgerLine& line : l.lines)
      if (line.unq == key) return line;
    return std::nullopt;
  }

  static orv::testing::TempDir* tmp_;
  static acc::DemoDocuments documents_;
  static DemoVouchers made_;
  ScriptedUi ui;
  // Declared after the scripted user interface because it is built on it; swapping the two would
  // hand the session an object not yet constructed.
  Session session{ui};
};
orv::testing::TempDir* DemoCompany::tmp_ = nullptr;
acc::DemoDocuments DemoCompany::documents_;
DemoVouchers DemoCompany::made_;

TEST_F(DemoCompany, VouchersAreSavedAndTheTrialBalanceBalances) {
  // Stops here if a document was refused, since the balances below would then differ for a reason
  // outside the vouchers.
  ASSERT_EQ(documents_.messages, 0) << documents_.firstMessage;
  // Four vouchers by hand and the twelve months of the rent series.
  EXPECT_EQ(made_.vouchers, 16) << made_.refusal;
  EXPECT_EQ(made_.rentVouchers, 12);
  EXPECT_EQ(made_.refusal, "");
  const auto [sum, bank] = trial("B01BBB");
  EXPECT_TRUE(sum.isZero()) << sum;
  // 2,00,000.00 opening, the receipt in, 40,000.00 out, 10,000.00 deposited.
  const auto stored = readVoucher(session, "B01", made_.bankReceiptKey.substr(3));
  ASSERT_TRUE(stored.has_value());
  const Amount receipt = stored->amount;
  // The bank's balance is a debit and so negative; subtracting it from zero turns it round. The
  // right side comes to 1,70,000.00 plus the receipt.
  EXPECT_EQ(Amount() - bank, Amount::rupees(200000) + receipt - Amount::rupees(40000) + Amount::rupees(10000));
  EXPECT_EQ(trial("T00001").second, Amount::rupees(400)) << "TDS of 400.00 withheld from the supplier, credited";
  EXPECT_EQ(trial("B00001").second, Amount::rupees(-35)) << "commission of 35.00 debited";
  // Twelve months of 1,500.00 make 18,000.00, negative as a debit.
  EXPECT_EQ(trial("E00001").second, Amount::rupees(-18000)) << "rent of 1,500.00 a month debited";
}

TEST_F(DemoCompany, LedgerOpensTheBankReceiptAndAnEditAsksForANewAdjustment) {
  ASSERT_FALSE(made_.bankReceiptKey.empty()) << made_.refusal;
  const std::string party = made_.billWiseParty;
  const auto line = ledgerLine(party, made_.bankReceiptKey);
  ASSERT_TRUE(line.has_value());
  const acc::LedgerDrill drill = acc::ledgerDrillDown(session, party, *line);
  EXPECT_EQ(drill.kind, acc::LedgerDrill::Kind::Open);
  EXPECT_EQ(drill.screen, "acc/accshowadd");
  EXPECT_EQ(drill.book, "B01");

  // The drill gives book and number apart, the same two parts the first test gets by cutting three
  // characters off the key.
  const auto stored = readVoucher(session, drill.book, drill.unq);
  ASSERT_TRUE(stored.has_value());
  VoucherInput edit;
  edit.book = stored->book;
  // Carrying the existing key makes this save an edit; the same key is expected back at the end.
  edit.voucherKey = stored->key;
  edit.receipt = stored->receipt;
  edit.date = stored->date;
  edit.number = stored->number;
  edit.chequeDate = stored->chequeDate;
  edit.branch = stored->branch;
  edit.account.code = stored->account;
  for (int i = 0; i < 4; ++i) edit.narration[i] = stored->narration[i];
  edit.amount = stored->amount + Amount::rupees(500);
  // The settlements of the old amount do not cover the new one.
  BillWorkRequest request{true, stored->amount, party, "99991231", false, made_.bankReceiptKey, "000000"};
  // Read with the old amount still in the request, so these settlements fall 500.00 short of the
  // edited voucher.
  const BillWork old = BillWork::read(session, request);
  edit.adjustedAmount = stored->amount;
  edit.settlements = old.settlements();
  EXPECT_EQ(saveVoucher(session, edit, voucherMenuId(edit.book)).refusal, "Please Adjust Bill To Bill First");

  // The same request with the new amount; the work must be read again for the extra 500.00 to be
  // open for adjustment.
  request.amount = edit.amount;
  BillWork again = BillWork::read(session, request);
  std::size_t on = 0;
  for (std::size_t i = 0; i < again.rows().size(); ++i)
    if (again.rows()[i].onAccount()) on = i;
  // What is proposed is the part not yet settled: the new amount less the old one.
  ASSERT_EQ(again.propose(on).amount, Amount::rupees(500));
  ASSERT_EQ(again.adjust(on, Amount::rupees(500), 'C', {}, {}, {}), "");
  ASSERT_EQ(again.exitRefusal(), "");
  // The adjusted amount and the settlements go together; with the old ones the save was refused
  // above.
  edit.adjustedAmount = edit.amount;
  edit.settlements = again.settlements();
  const VoucherSave s = saveVoucher(session, edit, voucherMenuId(edit.book));
  ASSERT_TRUE(s.saved()) << s.refusal;
  EXPECT_EQ(s.key, made_.bankReceiptKey);
  const auto after = ledgerLine(party, made_.bankReceiptKey);
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after->amt, edit.amount);
  EXPECT_TRUE(trial(party).first.isZero());
}

}  // namespace
}  // namespace orv::programs::vouchers
