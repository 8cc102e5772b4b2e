// Saving, editing and deleting cash and bank vouchers in a company: the
// rows written in one unit, numbering under the lock, the bill-to-bill
// settlement rows with their check under the lock, the lock dates and the
// instalment allocation.
#include "programs/vouchers/voucher_save.h"

#include "../posting/posting_fixture.h"
#include "programs/posting/outstanding.h"
#include "programs/vouchers/bill_settlement.h"

namespace orv::programs::vouchers {
namespace {

using posting::testing::PostingCompany;
using posting::testing::Values;
namespace pt = posting::testing;

Amount rs(double rupees) { return Amount::ofNumber(rupees); }

// Runs the saves against a company's tables and reads the rows back, so the tests cover what was
// written and not only what was planned.
class Vouchers : public PostingCompany {
 public:
  // The base company must exist before rows are added to it. C01BBB and B01BBB are the books' own
  // accounts, which the contra tests post to.
  void SetUp() override {
    PostingCompany::SetUp();
    add("mas", {{"code", "I00009"}, {"name", "INTEREST RECEIVED"}, {"atype", 2}});
    add("mas", {{"code", "K00009"}, {"name", "BANK COMMISSION"}, {"atype", 9}});
    add("mas", {{"code", "C01BBB"}, {"name", "CASH HEAD OFFICE"}});
    add("mas", {{"code", "B01BBB"}, {"name", "STATE BANK"}});
    add("bk", {{"code", "B01"}, {"name", "STATE BANK"}, {"f_mbrnch", "000000"}, {"shrtnm", "SBI"}});
    // The interest and commission accounts come from the company's settings: input() leaves both
    // blank, and a voucher with interest still gets its interest row.
    globals().cdintr = "I00009";
    globals().cdcomm = "K00009";
  }

  // A voucher as the screen would hand it over, with the account's code but not its name. The
  // default party, Shyam, needs no bill adjustment; tests of settlements pass Ram instead.
  VoucherInput input(const std::string& book, bool receipt, double amount, const std::string& account = pt::kShyam) {
    VoucherInput in;
    in.book = book;
    in.receipt = receipt;
    in.date = "20240615";
    in.branch = "000000";
    in.account.code = account;
    in.amount = rs(amount);
    in.tdsAccount.code = pt::kTds;
    in.narration[0] = "BY CASH";
    return in;
  }

  // Rows of a table that pass `keep`, counted.
  int count(const char* alias, const std::function<bool(const engine::Record&)>& keep) {
    // Walks the whole table and leaves it at its end, so no caller may count on the record it
    // stood on before.
    engine::Table& t = table(alias);
    int n = 0;
    for (t.goTop(); !t.eof(); t.skip())
      if (keep(t.record())) ++n;
    return n;
  }
  // The key has two forms: the cash book's `tcbl` holds the number alone, 000001, with the book in
  // another field, while `lgr` and `olgr` hold both together, C01000001.
  int rowsKeyed(const char* alias, const std::string& key) {
    return count(alias, [&](const engine::Record& r) { return r.trimmed("unq") == key; });
  }
  // Adds up the whole ledger, not one voucher. It can be set against bookSum() because the other
  // rows a test adds cancel out.
  Amount ledgerSum() {
    Amount s;
    engine::Table& t = table("lgr");
    for (t.goTop(); !t.eof(); t.skip()) s += Amount::ofStored(t.record().text("amt"));
    return s;
  }
  Amount bookSum(const std::string& book) {
    Amount s;
    engine::Table& t = table("tcbl");
    for (t.goTop(); !t.eof(); t.skip())
      if (t.record().trimmed("f_mbook") == book) s += Amount::ofStored(t.record().text("amt"));
    return s;
  }
  // A sales bill of the bill-wise party: its own `olgr` row.
  void openBill(const std::string& bn, double amt, const std::string& unq) {
    // A negative amount is a debit, money the party owes. The bill number is padded on the left to
    // ten places, and openAmount must be given it in that form.
    add("olgr", {{"unq", unq}, {"f_mas", pt::kRam}, {"bndt", "20240601"}, {"bn", bn}, {"date", "20240601"},
                 {"amt", amt}, {"cd", amt < 0 ? "D" : "C"}, {"f_mbrnch", "000000"}});
    add("lgr", {{"unq", unq}, {"f_mas", pt::kRam}, {"date", "20240601"}, {"amt", amt}, {"f_mbrnch", "000000"}});
    // The sales side of the bill, so that its two ledger rows come to zero and ledgerSum() still
    // shows the vouchers alone.
    add("lgr", {{"unq", unq}, {"f_mas", "S00001"}, {"date", "20240601"}, {"amt", -amt}, {"f_mbrnch", "000000"}});
  }
  // Reads the open bills as they stand at this moment; what another save settles afterwards is not
  // seen. To reopen a saved voucher, pass its full key, book included, and adding as false: its
  // own settlements then come back as its adjustment.
  BillWork work(bool receipt, double amount, const std::string& key = "", bool adding = true) {
    BillWorkRequest r;
    r.receipt = receipt;
    r.amount = rs(amount);
    r.account = pt::kRam;
    r.adding = adding;
    r.voucherKey = key;
    r.branch = "000000";
    return BillWork::read(session, r);
  }
  // Compares the trimmed number, so "12" finds the padded bill. When none matches, the test is
  // marked failed and row 0 is returned only to let it run on.
  std::size_t rowOf(const BillWork& w, const std::string& bn) {
    for (std::size_t i = 0; i < w.rows().size(); ++i)
      if (engine::trim(w.rows()[i].bn) == bn) return i;
    ADD_FAILURE() << "no bill " << bn;
    return 0;
  }
};

TEST_F(Vouchers, ReceiptWritesBookAndLedgerRowsInOneSave) {
  VoucherInput in = input("C01", true, 5000);
  in.discount = rs(100);
  in.interest = rs(20);
  const VoucherSave s = saveVoucher(session, in, voucherMenuId(in.book));
  ASSERT_TRUE(s.saved()) << s.refusal;
  EXPECT_EQ(s.key, "C01000001");
  EXPECT_EQ(rowsKeyed("tcbl", "000001"), 1);
  const auto v = readVoucher(session, "C01", "000001");
  ASSERT_TRUE(v.has_value());
  // readVoucher gives amounts without a sign and tells the side by the receipt flag.
  EXPECT_EQ(v->amount, rs(5000));
  EXPECT_TRUE(v->receipt);
  EXPECT_EQ(v->discount, rs(100));
  EXPECT_EQ(v->interest, rs(20));
  EXPECT_EQ(v->discountAccount, pt::kDiscount);
  const pt::Snapshot rows = rowsOf("C01000001");
  // The party's rows are 5000, 100 and -20; the discount account takes -100 and the interest
  // account 20.
  ASSERT_EQ(rows.ledger.size(), 5u);
  // The party is credited 5,080.00 in all; the ledger stands against the book.
  Amount party;
  for (const pt::Row& r : rows.ledger)
    if (r.account == pt::kShyam) party += Amount::ofNumber(r.amt);
  EXPECT_EQ(party, rs(5080));
  // The side rows cancel out, so both sums are 5,000.
  EXPECT_EQ(ledgerSum(), bookSum("C01"));
  for (const pt::Row& r : rows.ledger) EXPECT_EQ(r.book, "C01");
}

TEST_F(Vouchers, KeysFollowTheHighestOfTheWholeTable) {
  // All books share one run of numbers: the 41 in B01 makes the next voucher of C01 number 42, and
  // the one after it in B01 number 43.
  add("tcbl", {{"unq", "000041"}, {"f_mbook", "B01"}, {"f_mas", "B01BBB"}, {"date", "20240401"}, {"amt", 100}});
  // A key with a leading blank does not count as the highest. As text a blank sorts before 0, so
  // the numbering goes on from 41 and not from 99.
  add("tcbl", {{"unq", " 00099"}, {"f_mbook", "C01"}, {"f_mas", pt::kCashSales}, {"date", "20240401"}, {"amt", 10}});
  EXPECT_EQ(saveVoucher(session, input("C01", true, 10), "cashbk").key, "C01000042");
  EXPECT_EQ(saveVoucher(session, input("B01", false, 10), "bankbk").key, "B01000043");
}

TEST_F(Vouchers, EditRewritesTheVoucherUnderItsKey) {
  VoucherInput in = input("C01", true, 5000);
  in.tds = rs(50);
  in.number = 17;
  ASSERT_TRUE(saveVoucher(session, in, voucherMenuId(in.book)).saved());
  // The edit carries neither the TDS nor the old date: a save replaces the voucher with what it is
  // given and finds the stored one by book and key.
  VoucherInput edit = input("C01", true, 4000);
  edit.voucherKey = "000001";
  edit.number = 18;
  const VoucherSave s = saveVoucher(session, edit, voucherMenuId(edit.book));
  ASSERT_TRUE(s.saved()) << s.refusal;
  EXPECT_EQ(s.key, "C01000001");
  EXPECT_EQ(rowsKeyed("tcbl", "000001"), 1);
  const pt::Snapshot rows = rowsOf("C01000001");
  ASSERT_EQ(rows.ledger.size(), 1u) << "the old TDS rows are gone";
  EXPECT_DOUBLE_EQ(rows.ledger[0].amt, 4000);
  EXPECT_DOUBLE_EQ(rows.ledger[0].vn, 18);
  // input() names a TDS account in every voucher, but the book row leaves it blank when there is
  // no TDS amount.
  EXPECT_EQ(readVoucher(session, "C01", "000001")->tdsAccount, "");
}

TEST_F(Vouchers, EditOfAVoucherNotInTheBookIsRefused) {
  ASSERT_TRUE(saveVoucher(session, input("C01", true, 100), "cashbk").saved());
  struct Case {
    const char* what;
    std::string book, key;
  };
  // In the second case 000001 does exist, but in C01. A voucher is found by its book and number
  // together, so an edit through B01 must not touch it.
  for (const Case& c : std::vector<Case>{{"no such key", "C01", "000077"}, {"key of another book", "B01", "000001"}}) {
    SCOPED_TRACE(c.what);
    VoucherInput edit = input(c.book, true, 500);
    edit.voucherKey = c.key;
    EXPECT_EQ(saveVoucher(session, edit, voucherMenuId(edit.book)).refusal, "Error in Entry Please Edit Directly from Book");
  }
  // A refused edit must not turn into a new voucher: no row under the unknown key, the old amount
  // unchanged, and one row in the whole table.
  EXPECT_EQ(rowsKeyed("tcbl", "000077"), 0);
  EXPECT_EQ(readVoucher(session, "C01", "000001")->amount, rs(100));
  EXPECT_EQ(count("tcbl", [](const engine::Record&) { return true; }), 1);
}

TEST_F(Vouchers, ContraEditedFromTheOtherBook) {
  VoucherInput in = input("C01", false, 500, "B01BBB");
  ASSERT_TRUE(saveVoucher(session, in, voucherMenuId(in.book)).saved());
  // Both books' rows carry the same number, so one key finds the pair.
  EXPECT_EQ(rowsKeyed("tcbl", "000001"), 2);
  EXPECT_EQ(bookSum("C01"), rs(-500));
  EXPECT_EQ(bookSum("B01"), rs(500));
  EXPECT_TRUE(ledgerSum().isZero());
  // Dropping the three characters of the book finds ledger rows filed under either book's key.
  EXPECT_EQ(count("lgr", [](const engine::Record& r) { return r.trimmed("unq").substr(3) == "000001"; }), 0);
  // From the bank book's browser it is a receipt of 500.00 from C01BBB;
  // changed to 650.00 it rewrites both rows with B01 as the entering side.
  const auto seen = readVoucher(session, "B01", "000001");
  ASSERT_TRUE(seen.has_value());
  EXPECT_TRUE(seen->receipt);
  EXPECT_EQ(seen->account, "C01BBB");
  // The edit enters from B01, so the sides are turned round: a receipt there of 650 from C01BBB is
  // a payment of 650 in C01.
  VoucherInput edit = input("B01", true, 650, "C01BBB");
  edit.voucherKey = "000001";
  ASSERT_TRUE(saveVoucher(session, edit, voucherMenuId(edit.book)).saved());
  // Still two rows: the save removed the old pair from both books and not just the row of the book
  // it was entered in.
  EXPECT_EQ(rowsKeyed("tcbl", "000001"), 2);
  EXPECT_EQ(bookSum("C01"), rs(-650));
  EXPECT_EQ(bookSum("B01"), rs(650));
  EXPECT_EQ(readVoucher(session, "B01", "000001")->account, "C01BBB");
  EXPECT_EQ(readVoucher(session, "C01", "000001")->account, "B01BBB");
}

TEST_F(Vouchers, LockDateBarsTheOldDateAndTheNew) {
  ASSERT_TRUE(saveVoucher(session, input("C01", true, 300), "cashbk").saved());
  // Set after the save, to the voucher's own date, which is thereby locked.
  globals().ACCTLOCKDT = "20240615";
  struct Case {
    const char* what;
    std::string date;
  };
  // In the first case the new date is open, so the refusal can come only from the stored date; the
  // edit itself passes no old date.
  for (const Case& c : std::vector<Case>{{"moved out of the locked days", "20240620"}, {"kept on its date", "20240615"}}) {
    SCOPED_TRACE(c.what);
    VoucherInput edit = input("C01", true, 999);
    edit.voucherKey = "000001";
    edit.date = c.date;
    EXPECT_EQ(saveVoucher(session, edit, voucherMenuId(edit.book)).refusal, "Invalid Date Invoked !!     ");
    EXPECT_EQ(readVoucher(session, "C01", "000001")->amount, rs(300)) << "nothing written";
    EXPECT_EQ(rowsOf("C01000001").ledger.size(), 1u);
  }
  // A delete is held to the stored date as well, since it would change a locked day.
  EXPECT_EQ(deleteVoucher(session, "C01", "000001", "cashbk").refusal, "Invalid Date Invoked !!     ");
  // The voucher of 15 June is open again; this part tests the other direction, a new voucher dated
  // 30 May, inside the locked days.
  globals().ACCTLOCKDT = "20240601";
  VoucherInput into = input("C01", true, 10);
  into.date = "20240530";
  EXPECT_EQ(saveVoucher(session, into, voucherMenuId(into.book)).refusal, "Invalid Date Invoked !!     ");
  EXPECT_EQ(rowsKeyed("tcbl", "000002"), 0);
}

TEST_F(Vouchers, DeleteRemovesEveryRowOfTheVoucher) {
  openBill("        12", -1000, "S01000001");
  BillWork w = work(true, 1000);
  // The bill is a debit, so the money set against it is on the credit side, C.
  ASSERT_EQ(w.adjust(rowOf(w, "12"), rs(1000), 'C', {}, {}, {}), "");
  VoucherInput in = input("C01", true, 1000, pt::kRam);
  // Must equal the voucher's amount for a bill-wise party, or the save asks for the adjustment
  // again.
  in.adjustedAmount = rs(1000);
  in.settlements = w.settlements();
  ASSERT_TRUE(saveVoucher(session, in, voucherMenuId(in.book)).saved());
  EXPECT_EQ(rowsKeyed("olgr", "C01000001"), 1);
  // -1000 of the bill and 1000 of the settlement leave nothing open.
  EXPECT_TRUE(Amount::ofNumber(posting::openAmount(session, pt::kRam, "20240601", "        12")).isZero());
  ASSERT_TRUE(deleteVoucher(session, "C01", "000001", "cashbk").saved());
  EXPECT_EQ(rowsKeyed("tcbl", "000001"), 0);
  EXPECT_EQ(rowsKeyed("lgr", "C01000001"), 0);
  EXPECT_EQ(rowsKeyed("olgr", "C01000001"), 0);
  // The open amount is worked out from the rows, so removing the settlement is enough to open the
  // bill again at its full 1,000.
  EXPECT_EQ(Amount::ofNumber(posting::openAmount(session, pt::kRam, "20240601", "        12")), rs(-1000));
}

TEST_F(Vouchers, BankReceiptAgainstTwoInvoices) {
  openBill("        12", -1000, "S01000001");
  openBill("        13", -600, "S01000002");
  // 1,500 received against bills of 1,000 and 600: the first is paid in full, and the second gets
  // the remaining 500 and a discount of 100.
  BillWork w = work(true, 1500);
  const std::size_t b12 = rowOf(w, "12"), b13 = rowOf(w, "13");
  ASSERT_EQ(w.adjust(b12, w.propose(b12).amount, 'C', {}, {}, {}), "");
  // Asked for only after bill 12 is adjusted, because the proposal is what is left of the voucher:
  // 1500 - 1000 = 500.
  const Proposal rest = w.propose(b13);
  EXPECT_EQ(rest.amount, rs(500));
  // Works out the discount that closes the bill, 600 - 500 = 100.
  const Figures f = w.figures(b13, rest.amount, rest.side, false);
  ASSERT_EQ(w.adjust(b13, rest.amount, rest.side, f.discount, {}, {}), "");
  // Blank once the whole 1,500 is placed, which lets the adjustment be left.
  ASSERT_EQ(w.exitRefusal(), "");
  VoucherInput in = input("B01", true, 1500, pt::kRam);
  in.number = 556677;
  // The total carries the sign of its side, while a voucher takes its discount as a positive
  // figure.
  in.discount = w.discountTotal().magnitude();
  in.adjustedAmount = rs(1500);
  in.settlements = w.settlements();
  const VoucherSave s = saveVoucher(session, in, voucherMenuId(in.book));
  ASSERT_TRUE(s.saved()) << s.refusal;
  const pt::Snapshot rows = rowsOf(s.key);
  ASSERT_EQ(rows.bills.size(), 2u);
  for (const pt::Row& r : rows.bills) {
    // Settlement rows carry idxkey 1; the rows openBill() adds for the bills do not set it.
    EXPECT_EQ(r.idxkey, "1");
    EXPECT_EQ(r.account, pt::kRam);
  }
  EXPECT_TRUE(Amount::ofNumber(posting::openAmount(session, pt::kRam, "20240601", "        12")).isZero());
  EXPECT_TRUE(Amount::ofNumber(posting::openAmount(session, pt::kRam, "20240601", "        13")).isZero())
      << "500.00 and a discount of 100.00";
  // Both are 1,500: the discount credits the party and debits the discount account by the same
  // 100.
  EXPECT_EQ(ledgerSum(), bookSum("B01"));

  // Reopened for editing: the voucher's own settlements come back.
  const BillWork again = work(true, 1500, s.key, false);
  EXPECT_EQ(again.rows()[rowOf(again, "12")].recamt, rs(1000));
  EXPECT_EQ(again.rows()[rowOf(again, "13")].disc, rs(100));
  EXPECT_EQ(again.exitRefusal(), "");
  // A changed amount asks for a new adjustment.
  VoucherInput changed = input("B01", true, 1400, pt::kRam);
  // The voucher input wants the number without its book, so the first three characters of the full
  // key are dropped.
  changed.voucherKey = s.key.substr(3);
  // The settlements still add up to 1,500 while the voucher is now 1,400, and that mismatch is
  // what gets refused.
  changed.adjustedAmount = rs(1500);
  changed.settlements = again.settlements();
  EXPECT_EQ(saveVoucher(session, changed, voucherMenuId(changed.book)).refusal, "Please Adjust Bill To Bill First");
  // The refusal comes before the old rows are removed for good, so both settlements are still
  // there.
  EXPECT_EQ(rowsOf(s.key).bills.size(), 2u);
}

TEST_F(Vouchers, TwoSeatsOnOneBill) {
  openBill("        12", -1000, "S01000001");
  // Both seats read the bill open at 1000.00.
  BillWork first = work(true, 1000);
  // Must be read before the first seat saves. Read afterwards, it would find the bill closed and
  // there would be no clash to test.
  BillWork second = work(true, 1000);
  ASSERT_EQ(first.adjust(rowOf(first, "12"), rs(1000), 'C', {}, {}, {}), "");
  ASSERT_EQ(second.adjust(rowOf(second, "12"), rs(1000), 'C', {}, {}, {}), "");
  VoucherInput a = input("C01", true, 1000, pt::kRam);
  a.adjustedAmount = rs(1000);
  a.settlements = first.settlements();
  ASSERT_TRUE(saveVoucher(session, a, voucherMenuId(a.book)).saved());
  const Amount ledgerBefore = ledgerSum();
  VoucherInput b = input("B01", true, 1000, pt::kRam);
  b.adjustedAmount = rs(1000);
  b.settlements = second.settlements();
  // The second seat's adjustment was correct when made, so only the check against the current
  // rows, made within the save, can find that the bill has since been settled.
  EXPECT_EQ(saveVoucher(session, b, voucherMenuId(b.book)).refusal, "Bill 12 settled meanwhile, adjust again");
  // 000002 is the number this voucher would have been given.
  EXPECT_EQ(rowsKeyed("tcbl", "000002"), 0) << "nothing of the refused save stays";
  EXPECT_EQ(ledgerSum(), ledgerBefore);
  // Only the first seat's settlement; a second one would have credited the bill twice.
  EXPECT_EQ(count("olgr", [](const engine::Record& r) { return r.trimmed("idxkey") == "1"; }), 1);
  EXPECT_TRUE(Amount::ofNumber(posting::openAmount(session, pt::kRam, "20240601", "        12")).isZero());
  // Adjusted again, the money goes on account.
  BillWork fresh = work(true, 1000);
  // With no bill open, the full 1,000 is proposed for the On A/c row.
  ASSERT_EQ(fresh.adjust(rowOf(fresh, "On A/c"), fresh.propose(rowOf(fresh, "On A/c")).amount, 'C', {}, {}, {}), "");
  // Only the settlements are replaced: amount and adjusted amount are still 1,000, so the same
  // input now passes.
  b.settlements = fresh.settlements();
  EXPECT_TRUE(saveVoucher(session, b, voucherMenuId(b.book)).saved());
}

TEST_F(Vouchers, EditedVoucherKeepsItsOwnSettlementCheckable) {
  openBill("        12", -1000, "S01000001");
  BillWork w = work(true, 400);
  ASSERT_EQ(w.adjust(rowOf(w, "12"), rs(400), 'C', {}, {}, {}), "");
  VoucherInput in = input("C01", true, 400, pt::kRam);
  in.adjustedAmount = rs(400);
  in.settlements = w.settlements();
  const VoucherSave s = saveVoucher(session, in, voucherMenuId(in.book));
  ASSERT_TRUE(s.saved());
  // Edited to 700.00: its own earlier 400.00 is not another seat's.
  BillWork e = work(true, 700, s.key, false);
  // If the voucher's own 400 counted as settled, only 600 of the bill would be open and 700 would
  // be refused.
  ASSERT_EQ(e.adjust(rowOf(e, "12"), rs(700), 'C', {}, {}, {}), "");
  VoucherInput edit = input("C01", true, 700, pt::kRam);
  edit.voucherKey = "000001";
  edit.adjustedAmount = rs(700);
  edit.settlements = e.settlements();
  // The second save, after <<, runs only when the first has failed, to show its refusal.
  ASSERT_TRUE(saveVoucher(session, edit, voucherMenuId(edit.book)).saved()) << saveVoucher(session, edit, voucherMenuId(edit.book)).refusal;
  // 400 was replaced by 700 and not added to it: -1000 + 700 = -300.
  EXPECT_EQ(Amount::ofNumber(posting::openAmount(session, pt::kRam, "20240601", "        12")), rs(-300));
}

TEST_F(Vouchers, AccountChangedToFifoRemovesTheOldSettlements) {
  openBill("        12", -1000, "S01000001");
  BillWork w = work(true, 400);
  ASSERT_EQ(w.adjust(rowOf(w, "12"), rs(400), 'C', {}, {}, {}), "");
  VoucherInput in = input("C01", true, 400, pt::kRam);
  in.adjustedAmount = rs(400);
  in.settlements = w.settlements();
  ASSERT_TRUE(saveVoucher(session, in, voucherMenuId(in.book)).saved());
  // The party changes from Ram to Shyam, who needs no adjustment, so the edit brings no
  // settlements.
  VoucherInput edit = input("C01", true, 400, pt::kShyam);
  edit.voucherKey = "000001";
  ASSERT_TRUE(saveVoucher(session, edit, voucherMenuId(edit.book)).saved());
  // The old row must go even though the new account writes none; left behind, it would keep Ram's
  // bill partly settled by a voucher that is no longer his.
  EXPECT_EQ(rowsKeyed("olgr", "C01000001"), 0);
}

TEST_F(Vouchers, InstalmentsReallocatedOnEditAndDelete) {
  if (session.workspace().byAlias("twslhr") == nullptr || session.workspace().byAlias("twshil") == nullptr)
    GTEST_SKIP() << "the test company has no instalment tables";
  engine::Table& mas = table("mas");
  // Marks Shyam as an instalment account; the save reads this from the account, as the voucher
  // input in this test does not say it.
  for (mas.goTop(); !mas.eof(); mas.skip())
    if (mas.trimmed("code") == pt::kShyam) mas.replace("instac", engine::Value(true));
  // The bill's heading holds the totals, 4,000 due, and the two instalments below hold 2,000 each.
  // A save has to keep both levels in step.
  add("twslhi", {{"eunq", "000000001"}, {"unq", "S01000001"}, {"f_mas", pt::kShyam}, {"netamt", 4000},
                 {"dueamt", 4000}, {"bn", "12"}, {"bndt", "20240401"}});
  for (const auto& [eiunq, date] : std::vector<std::pair<std::string, std::string>>{{"000000001", "20240510"},
                                                                                   {"000000002", "20240610"}})
    add("twshil", {{"unq", "S01000001"}, {"eunq", "000000001"}, {"eiunq", eiunq}, {"f_mas", pt::kShyam},
                   {"instamt", 2000}, {"instdate", date}, {"bn", "12"}, {"bndt", "20240401"}, {"cd", "D"}});
  // Lists the received amounts in table order, which is the order in which the instalments were
  // added.
  auto received = [&] {
    std::vector<Amount> out;
    engine::Table& t = table("twshil");
    for (t.goTop(); !t.eof(); t.skip()) out.push_back(Amount::ofStored(t.record().text("recamt")));
    return out;
  };
  auto heading = [&] {
    engine::Table& t = table("twslhi");
    t.goTop();
    return std::make_pair(Amount::ofStored(t.record().text("recamt")), Amount::ofStored(t.record().text("netdue")));
  };
  ASSERT_TRUE(saveVoucher(session, input("C01", true, 3000), "cashbk").saved());
  // 3,000 fills the first instalment and leaves 1,000 for the second; the heading then shows 4000
  // - 3000 = 1000 still due.
  EXPECT_EQ(received(), (std::vector<Amount>{rs(2000), rs(1000)}));
  EXPECT_EQ(heading(), std::make_pair(rs(3000), rs(1000)));
  // One row per instalment touched. These rows are keyed by the bill; the voucher that paid is in
  // cbjunq, by which they are found below.
  EXPECT_EQ(rowsKeyed("twslhr", "S01000001"), 2);
  VoucherInput edit = input("C01", true, 1000);
  edit.voucherKey = "000001";
  ASSERT_TRUE(saveVoucher(session, edit, voucherMenuId(edit.book)).saved());
  // If the old 3,000 were still in place, the new 1,000 would go to the second instalment and give
  // 2,000 and 2,000.
  EXPECT_EQ(received(), (std::vector<Amount>{rs(1000), rs(0)})) << "the old allocation went first";
  EXPECT_EQ(count("twslhr", [](const engine::Record& r) { return r.trimmed("cbjunq") == "C01000001"; }), 1);
  ASSERT_TRUE(deleteVoucher(session, "C01", "000001", "cashbk").saved());
  EXPECT_EQ(received(), (std::vector<Amount>{rs(0), rs(0)}));
  // After the delete the heading is back at its starting figures, with the full 4,000 due.
  EXPECT_EQ(heading(), std::make_pair(rs(0), rs(4000)));
  EXPECT_EQ(count("twslhr", [](const engine::Record& r) { return r.trimmed("cbjunq") == "C01000001"; }), 0);
}

TEST_F(Vouchers, CurrentBalanceOfTheWorkingBranch) {
  // Opening balance and ledger rows of the working branch up to the date: -250 - 1000 = -1250. The
  // rows of branch 000001 and the row of 1 July are left out.
  add("masot", {{"code", pt::kShyam}, {"f_mbrnch", "000000"}, {"opbal", -250}});
  add("masot", {{"code", pt::kShyam}, {"f_mbrnch", "000001"}, {"opbal", -9000}});
  add("lgr", {{"unq", "S01000009"}, {"f_mas", pt::kShyam}, {"date", "20240610"}, {"amt", -1000}, {"f_mbrnch", "000000"}});
  add("lgr", {{"unq", "S01000010"}, {"f_mas", pt::kShyam}, {"date", "20240610"}, {"amt", -700}, {"f_mbrnch", "000001"}});
  add("lgr", {{"unq", "S01000011"}, {"f_mas", pt::kShyam}, {"date", "20240701"}, {"amt", -50}, {"f_mbrnch", "000000"}});
  const Amount b = currentBalance(session, pt::kShyam, "000000", "20240615");
  EXPECT_EQ(b, rs(-1250));
  // The caption drops the sign and shows the side: DR for a debit, CR for a credit.
  EXPECT_EQ(balanceCaption(b), "1250.00 DR");
  EXPECT_EQ(balanceCaption(rs(5)), "5.00 CR");
}

// A contra's counter account is the other book's own account: it has no
// ledger rows, so its balance is that book's rows, every branch, up to the
// date (money in the bank a debit).
TEST_F(Vouchers, CurrentBalanceOfABooksOwnAccountIsThatBook) {
  // 5000 - 1200 = 3800, with the sign reversed because money in the book is a debit of its
  // account. The second row counts although its branch is not the one asked for; the third is
  // after the date, and the fourth is another book's.
  add("tcbl", {{"f_mbook", "B01"}, {"unq", "000001"}, {"date", "20240401"}, {"amt", 5000}, {"f_mbrnch", "000000"}});
  add("tcbl", {{"f_mbook", "B01"}, {"unq", "000002"}, {"date", "20240610"}, {"amt", -1200}, {"f_mbrnch", "000001"}});
  add("tcbl", {{"f_mbook", "B01"}, {"unq", "000003"}, {"date", "20240701"}, {"amt", -300}, {"f_mbrnch", "000000"}});
  add("tcbl", {{"f_mbook", "C01"}, {"unq", "000004"}, {"date", "20240501"}, {"amt", 777}, {"f_mbrnch", "000000"}});
  const Amount b = currentBalance(session, "B01BBB", "000000", "20240615");
  EXPECT_EQ(b, rs(-3800));
  EXPECT_EQ(balanceCaption(b), "3800.00 DR");
}

}  // namespace
}  // namespace orv::programs::vouchers
