// Saving journal vouchers a line at a time in a company: keys and daily
// numbers drawn under the lock, the voucher posted again after every change,
// bill-to-bill allocations, lock dates, branches, deletes and putting an
// edited voucher back, and two seats saving at once.
#include "programs/journal/journal_save.h"

#include <set>

#include "../posting/posting_fixture.h"
#include "programs/journal/journal_list.h"
#include "programs/posting/outstanding.h"
#include "programs/vouchers/bill_settlement.h"
#include "support/processes.h"

namespace orv::programs::journal {
namespace {

using posting::testing::PostingCompany;
namespace pt = posting::testing;

// Takes whole rupees; an amount that needs paise is built with Amount::fromPaise instead.
Amount rs(std::int64_t rupees) { return Amount::rupees(rupees); }

constexpr const char* kInterest = "I00009";
constexpr const char* kMenu = "jrnbvc";
constexpr const char* kTds2 = "T00002";
constexpr const char* kSales = "S00001";

// Drives the journal through its stored rows. A saved line goes to tjll under the bare key, its
// postings to lgr and its bill allocations to olgr under "J01" plus that key, so voucher 000002 is
// J01000002 there. Credits are stored positive and debits negative in all three, so a balanced
// voucher sums to zero. Each save or delete writes at once, and the tests read the tables back
// between steps.
class Journal : public PostingCompany {
 public:
  // These accounts must exist before a line names them: a save on a code without a mas row is
  // refused with kNoAccount, as the Q12345 case shows.
  void SetUp() override {
    PostingCompany::SetUp();
    add("mas", {{"code", kInterest}, {"name", "INTEREST RECEIVED"}, {"atype", 2}});
    add("mas", {{"code", kTds2}, {"name", "TDS PAYABLE"}});
    add("mas", {{"code", kSales}, {"name", "SALES ACCOUNT"}});
    globals().cdintr = kInterest;
    globals().tdsac1 = pt::kTds;
  }

  // The amount is given without a sign and `credit` picks the side: entry(kSales, 600, true) is
  // stored as +600, entry(pt::kShyam, 1000, false) as -1000. The entry describes a line being
  // added. A test that edits must also clear `adding` and put the line's present account in
  // `loadedAccount`.
  static JournalEntry entry(const std::string& account, std::int64_t rupees, bool credit,
                            const std::string& key = kNewVoucher, const std::string& date = "20240615",
                            std::int64_t dvn = 1) {
    JournalEntry e;
    e.voucherKey = key;
    e.date = date;
    e.dvn = dvn;
    e.account = account;
    e.amount = rs(rupees);
    e.credit = credit;
    e.narration[0] = "ADJUSTMENT";
    return e;
  }
  // Saves and expects it saved; the voucher key.
  std::string save(const JournalEntry& e) {
    // An EXPECT, since a gtest ASSERT cannot be used in a function that returns a value. After a
    // refusal the test therefore runs on with whatever key came back, and the refusal text is in
    // the failure.
    const JournalSave s = saveJournalLine(session, e, kMenu);
    EXPECT_TRUE(s.saved()) << s.refusal;
    return s.key;
  }
  // A balanced two-line voucher: debit `debit`, credit `credit`.
  std::string twoLines(const std::string& debit, const std::string& credit, std::int64_t rupees,
                       const std::string& date = "20240615") {
    // The first save draws the key; the second line must carry it, or it would start a voucher of
    // its own.
    const std::string key = save(entry(debit, rupees, false, kNewVoucher, date, nextDailyNumber(session, date)));
    JournalEntry second = entry(credit, rupees, true, key, date);
    // Read back from the stored voucher rather than reused from the proposal, because a save may
    // move a proposed daily number when it is already taken.
    second.dvn = readJournal(session, key)->dvn;
    save(second);
    return key;
  }

  // Scans the whole table from the top and leaves it positioned at the end, so don't call it from
  // inside a loop that is walking the same table.
  int count(const char* alias, const std::function<bool(const engine::Record&)>& keep) {
    engine::Table& t = table(alias);
    int n = 0;
    for (t.goTop(); !t.eof(); t.skip())
      if (keep(t.record())) ++n;
    return n;
  }
  // The form of the key depends on the table: tjll takes the bare voucher key, lgr and olgr take
  // it with the "J01" prefix. With the wrong form the count is simply 0.
  int keyed(const char* alias, const std::string& key) {
    return count(alias, [&](const engine::Record& r) { return r.trimmed("unq") == key; });
  }
  // Adds the signed amounts, so zero means that debits equal credits. A key without rows gives
  // zero as well; use keyed() to prove that rows exist.
  Amount ledgerSumOf(const std::string& key) {
    Amount s;
    engine::Table& t = table("lgr");
    for (t.goTop(); !t.eof(); t.skip())
      if (t.record().trimmed("unq") == key) s += Amount::ofStored(t.record().text("amt"));
    return s;
  }
  // A sales bill of the bill-wise party RAM, open at `rupees` (debit).
  void openBill(const std::string& bn, std::int64_t rupees) {
    // Stored negative because the party owes it: a bill of 1000 starts at -1000 and a credit of
    // 400 against it leaves -600. Its key begins with S01, which keeps it out of the counts that
    // keyed() makes of a journal voucher's own allocations.
    add("olgr", {{"unq", "S01000001"}, {"f_mas", pt::kRam}, {"bndt", "20240601"}, {"bn", bn},
                 {"date", "20240601"}, {"amt", -static_cast<double>(rupees)}, {"cd", "D"}, {"f_mbrnch", "000000"}});
  }
  // Reads the party's bills for an amount to be allocated. Nothing reaches the voucher from here
  // by itself: the test calls adjust() on a row, copies settlements() into the JournalEntry, and
  // saveJournalLine then holds them against the line. The amount asked for here has to agree with
  // the line's amount.
  vouchers::BillWork work(std::int64_t rupees, bool credit, const std::string& key, bool adding) {
    vouchers::BillWorkRequest r;
    r.receipt = credit;
    r.amount = rs(rupees);
    r.account = pt::kRam;
    r.adding = adding;
    // A voucher not yet saved has no ledger key, so it is passed as empty. For a saved one the
    // bill work gets the key under which its allocations are stored.
    r.voucherKey = isNewKey(key) ? std::string() : journalLedgerKey(key);
    r.branch = "000000";
    return vouchers::BillWork::read(session, r);
  }
  // Both spellings of "no key yet" count: the empty string, which some tests pass to work(), and
  // kNewVoucher, the default of entry().
  static bool isNewKey(const std::string& key) { return key.empty() || key == kNewVoucher; }
  // Bill numbers are stored padded on the left, so both sides meet in trimmed form: "12" finds "
  // 12". A missing bill marks the test as failed but does not stop it, and index 0 is returned
  // just to have a value.
  static std::size_t rowOf(const vouchers::BillWork& w, const std::string& bn) {
    for (std::size_t i = 0; i < w.rows().size(); ++i)
      if (engine::trim(w.rows()[i].bn) == bn) return i;
    ADD_FAILURE() << "no bill " << bn;
    return 0;
  }
  // The open amount of the one bill the tests use, found by party, bill date and padded number. It
  // works only after openBill("        12", ...), whose date is the same 20240601. Negative is
  // still owed, zero is settled.
  Amount billOpen() { return Amount::ofNumber(posting::openAmount(session, pt::kRam, "20240601", "        12")); }
};

// A key is drawn once a voucher, not once a line: four saves make two vouchers of two rows each,
// in the journal and in the ledger alike.
TEST_F(Journal, FirstVouchersGetKeys000001And000002) {
  EXPECT_EQ(twoLines(pt::kShyam, kSales, 500), "000001");
  EXPECT_EQ(twoLines(pt::kShyam, kSales, 600), "000002");
  EXPECT_EQ(keyed("tjll", "000001"), 2);
  EXPECT_EQ(keyed("lgr", "J01000002"), 2);
}

// The next key is counted past deleted rows, so 000001 is not reused although no live row holds
// it. Reuse would let one key stand for two different vouchers.
TEST_F(Journal, KeyCountsDeletedVouchers) {
  const std::string first = twoLines(pt::kShyam, kSales, 500);
  ASSERT_EQ(deleteJournalVoucher(session, first, kMenu), "");
  EXPECT_EQ(twoLines(pt::kShyam, kSales, 500), "000002") << "a deleted voucher's key is not given again";
}

// Daily numbers run by date across all branches, unlike keys, which run on through every date. The
// 15th goes 1, then 2 after one voucher, stays 2 when the branch changes, and is 3 after the other
// branch has saved its own.
TEST_F(Journal, DailyNumbersOverBranchesAndDates) {
  EXPECT_EQ(nextDailyNumber(session, "20240615"), 1);
  twoLines(pt::kShyam, kSales, 500);
  session.globals().branchcode = "000001";
  EXPECT_EQ(nextDailyNumber(session, "20240615"), 2) << "whichever branch holds the day's vouchers";
  const std::string north = twoLines(pt::kShyam, kSales, 300);
  EXPECT_EQ(readJournal(session, north)->dvn, 2);
  EXPECT_EQ(nextDailyNumber(session, "20240615"), 3);
  // A date without vouchers starts at 1, whether it lies before or after a date that has some.
  EXPECT_EQ(nextDailyNumber(session, "20240616"), 1);
  EXPECT_EQ(nextDailyNumber(session, "20240614"), 1);
  // With later days holding vouchers too, the day's own numbers count.
  twoLines(pt::kShyam, kSales, 40, "20240620");
  twoLines(pt::kShyam, kSales, 40, "20240620");
  // The 15th still holds two vouchers and proposes 3, the 20th now holds two of its own and also
  // proposes 3, and the empty 17th between them proposes 1. Taking the number from the last
  // voucher in the table would fail the first and the last of these.
  EXPECT_EQ(nextDailyNumber(session, "20240615"), 3);
  EXPECT_EQ(nextDailyNumber(session, "20240620"), 3);
  EXPECT_EQ(nextDailyNumber(session, "20240617"), 1);
}

// Debit 1000 against credits of 600 and 400 is stored as -1000 + 600 + 400 = 0. The voucher is out
// of balance after the first and second save, so a save can't insist on balance; the lines arrive
// one at a time.
TEST_F(Journal, ThreeLinesKeepOneDailyNumberAndBalance) {
  const std::string key = save(entry(pt::kShyam, 1000, false, kNewVoucher, "20240615", 1));
  save(entry(kSales, 600, true, key));
  save(entry(pt::kDiscount, 400, true, key));
  const auto v = readJournal(session, key);
  ASSERT_TRUE(v);
  ASSERT_EQ(v->lines.size(), 3u);
  EXPECT_TRUE(v->total().isZero());
  engine::Table& t = table("tjll");
  for (t.goTop(); !t.eof(); t.skip()) {
    EXPECT_EQ(t.record().number("dvn"), 1);
    EXPECT_EQ(t.record().trimmed("f_mbook"), "J01");
    // The side letter is redundant with the sign and the two must agree: positive is "C", anything
    // else "D".
    EXPECT_EQ(t.record().trimmed("cd"), Amount::ofStored(t.record().text("amt")).positive() ? "C" : "D");
  }
  EXPECT_TRUE(ledgerSumOf("J01" + key).isZero());
}

// Only the sales line is saved with the new date, yet the other line has to follow, since date and
// daily number belong to the voucher as a whole. It held number 1 on the 15th; the 20th already
// has a number 1, so it becomes 2 there.
TEST_F(Journal, DateChangedWhileEditingMovesEveryLineToTheNewDatesNumber) {
  twoLines(pt::kShyam, kSales, 100, "20240620");  // 20/06 already has voucher 1
  const std::string key = twoLines(pt::kShyam, kSales, 500);
  JournalEntry edit = entry(kSales, 500, true, key, "20240620", nextDailyNumber(session, "20240620"));
  edit.adding = false;
  // Tells the save which stored line is being edited. A line is known within its voucher by its
  // account, so this stays the account it was opened with even when `account` changes.
  edit.loadedAccount = kSales;
  save(edit);
  const auto v = readJournal(session, key);
  EXPECT_EQ(v->date, "20240620");
  EXPECT_EQ(v->dvn, 2);
  engine::Table& lgr = table("lgr");
  for (lgr.goTop(); !lgr.eof(); lgr.skip()) {
    // The ledger rows carry the date too and must move with the journal lines.
    if (lgr.record().trimmed("unq") == "J01" + key) { EXPECT_EQ(lgr.record().trimmed("date"), "20240620"); }
  }
  for (const JournalLine& l : v->lines) EXPECT_NE(l.recno, 0u);
  EXPECT_EQ(count("tjll", [&](const engine::Record& r) { return r.trimmed("unq") == key && r.trimmed("date") == "20240620"; }), 2);
}

// The proposal of 1 was right when made but voucher 1 now exists, so the save moves it to 2. With
// dvnProposed off the 1 is kept, and two vouchers of that day then share a number. The daily
// number is therefore no identity; the key is.
TEST_F(Journal, DailyNumberTakenMeanwhileMovesOnlyWhenProposed) {
  // Another seat's voucher took number 1 of the date after this one was proposed.
  twoLines(pt::kShyam, kSales, 100);
  JournalEntry proposed = entry(pt::kShyam, 50, false, kNewVoucher, "20240615", 1);
  const JournalSave a = saveJournalLine(session, proposed, kMenu);
  ASSERT_TRUE(a.saved());
  EXPECT_EQ(a.dvn, 2);
  JournalEntry typed = entry(pt::kShyam, 50, false, kNewVoucher, "20240615", 1);
  typed.dvnProposed = false;
  const JournalSave b = saveJournalLine(session, typed, kMenu);
  ASSERT_TRUE(b.saved());
  EXPECT_EQ(b.dvn, 1) << "a number the user typed stays";
}

// Edits and deletes find a line by voucher key and account, so a second line of the same account
// would make that lookup ambiguous. Both ways in are refused: adding such a line, and renaming
// another line to that account. The stored lines stay as they were.
TEST_F(Journal, SecondLineOfOneAccountIsRefused) {
  const std::string key = twoLines(pt::kShyam, kSales, 500);
  const JournalSave s = saveJournalLine(session, entry(pt::kShyam, 20, true, key), kMenu);
  EXPECT_EQ(s.refusal, kAccountTwice);
  EXPECT_EQ(keyed("tjll", key), 2);
  // Editing a line to the account of another line of the voucher too.
  JournalEntry edit = entry(pt::kShyam, 500, true, key);
  edit.adding = false;
  edit.loadedAccount = kSales;
  EXPECT_EQ(saveJournalLine(session, edit, kMenu).refusal, kAccountTwice);
  EXPECT_EQ(readJournal(session, key)->lines[1].account, kSales);
}

// The debit of 900 to sales is saved first so that the voucher has a key for the bill work. The
// party's credit of 900 plus a discount of 100 then settles the bill of 1000: -1000 + 900 + 100 =
// 0. The ledger balances as well: -900 + 900 + 100 - 100 = 0.
TEST_F(Journal, CreditOf900AgainstABillOf1000WithDiscount100) {
  openBill("        12", 1000);
  const std::string key = save(entry(kSales, 900, false, kNewVoucher, "20240615", 1));
  vouchers::BillWork w = work(900, true, key, true);
  ASSERT_EQ(w.adjust(rowOf(w, "12"), rs(900), 'C', rs(100), {}, {}), "");
  ASSERT_EQ(w.exitRefusal(), "");
  JournalEntry e = entry(pt::kRam, 900, true, key);
  // The entry takes the discount without a sign, so the sign of the bill work's total is dropped
  // here.
  e.disc = w.discountTotal().magnitude();
  e.settlements = w.settlements();
  save(e);
  // Party +900, party +100 "Discount vide Chq/DD", discount account -100.
  std::vector<std::tuple<std::string, Amount, std::string>> ram;
  engine::Table& lgr = table("lgr");
  for (lgr.goTop(); !lgr.eof(); lgr.skip()) {
    const engine::Record r = lgr.record();
    if (r.trimmed("unq") != "J01" + key || r.trimmed("f_mas") == kSales) continue;
    ram.emplace_back(r.trimmed("f_mas"), Amount::ofStored(r.text("amt")), r.trimmed("desa"));
    // The discount account's row is -100 and still marked "C": in the ledger a pair row carries
    // the side of the line it came from, so don't derive the sign from the letter here.
    EXPECT_EQ(r.trimmed("cd"), "C");
  }
  EXPECT_EQ(ram, (std::vector<std::tuple<std::string, Amount, std::string>>{
                     {pt::kRam, rs(900), "ADJUSTMENT"},
                     {pt::kRam, rs(100), "Discount vide Chq/DD"},
                     {pt::kDiscount, rs(-100), "RAM TRADERS"}}));
  EXPECT_TRUE(billOpen().isZero());
  // One allocation row is enough for the 900 and the discount together, although the ledger holds
  // the party twice.
  EXPECT_EQ(keyed("olgr", "J01" + key), 1);
  EXPECT_TRUE(ledgerSumOf("J01" + key).isZero());
}

// A bill-wise account must say which bills its amount goes against before it is saved. Without
// settlements the save is refused and no row is written, so no voucher is left half begun.
// Settlements of 800 under a line of 900 are refused the same way.
TEST_F(Journal, BillWiseLineWithoutItsAdjustmentIsRefused) {
  openBill("        12", 1000);
  const JournalSave s = saveJournalLine(session, entry(pt::kRam, 900, true), kMenu);
  EXPECT_EQ(s.refusal, kAdjustFirst);
  EXPECT_EQ(count("tjll", [](const engine::Record&) { return true; }), 0);
  // An adjustment made for another amount.
  vouchers::BillWork w = work(800, true, "", true);
  ASSERT_EQ(w.adjust(rowOf(w, "12"), rs(800), 'C', {}, {}, {}), "");
  JournalEntry e = entry(pt::kRam, 900, true);
  e.settlements = w.settlements();
  EXPECT_EQ(saveJournalLine(session, e, kMenu).refusal, kAdjustFirst);
}

// An edit to amount zero is let through without settlements, where a non-zero line of this party
// would be refused with kAdjustFirst. It must not wipe the allocation made before: the bill stays
// at -1000 + 400 = -600.
TEST_F(Journal, ZeroAmountEditOfABillWiseLineKeepsItsAllocations) {
  openBill("        12", 1000);
  const std::string key = save(entry(kSales, 400, false));
  vouchers::BillWork w = work(400, true, key, true);
  ASSERT_EQ(w.adjust(rowOf(w, "12"), rs(400), 'C', {}, {}, {}), "");
  JournalEntry e = entry(pt::kRam, 400, true, key);
  e.settlements = w.settlements();
  save(e);
  JournalEntry zero = entry(pt::kRam, 0, true, key);
  zero.adding = false;
  zero.loadedAccount = pt::kRam;
  save(zero);
  EXPECT_EQ(keyed("olgr", "J01" + key), 1);
  EXPECT_EQ(billOpen(), rs(-600));
}

// Changing the account is a removal and an addition in one save. The party's line, its ledger row
// and its allocation go, which opens the bill again at -1000, and the new account takes the second
// place in the voucher. The voucher is now -400 against +450, which the save accepts.
TEST_F(Journal, AccountChangedWhileEditingRemovesTheOldLineAndItsAllocations) {
  openBill("        12", 1000);
  const std::string key = save(entry(kSales, 400, false));
  vouchers::BillWork w = work(400, true, key, true);
  ASSERT_EQ(w.adjust(rowOf(w, "12"), rs(400), 'C', {}, {}, {}), "");
  JournalEntry e = entry(pt::kRam, 400, true, key);
  e.settlements = w.settlements();
  save(e);
  JournalEntry edit = entry(pt::kShyam, 450, true, key);
  edit.adding = false;
  edit.loadedAccount = pt::kRam;
  save(edit);
  const auto v = readJournal(session, key);
  ASSERT_EQ(v->lines.size(), 2u);
  EXPECT_EQ(v->lines[1].account, pt::kShyam);
  EXPECT_EQ(v->lines[1].amt, rs(450));
  EXPECT_EQ(keyed("olgr", "J01" + key), 0);
  EXPECT_EQ(billOpen(), rs(-1000));
  EXPECT_EQ(count("lgr", [&](const engine::Record& r) { return r.trimmed("f_mas") == pt::kRam; }), 0);
}

// One line can post more than one ledger row: the TDS of 10 adds a row on its own account.
// Deleting by the line's account has to take those too, which works because the voucher is posted
// again from the lines that remain. Here that is the debit alone, hence -1000.
TEST_F(Journal, DeletingALineTakesItsPairRowsWithIt) {
  const std::string key = save(entry(pt::kShyam, 1000, false));
  JournalEntry credit = entry(kSales, 1000, true, key);
  credit.tds = rs(10);
  credit.tdsac = kTds2;
  save(credit);
  EXPECT_EQ(count("lgr", [&](const engine::Record& r) { return r.trimmed("f_mas") == kTds2; }), 1);
  ASSERT_EQ(deleteJournalLine(session, key, kSales), "");
  EXPECT_EQ(keyed("tjll", key), 1);
  EXPECT_EQ(count("lgr", [&](const engine::Record& r) { return r.trimmed("f_mas") == kTds2; }), 0)
      << "no contra row of the deleted line stays";
  EXPECT_EQ(ledgerSumOf("J01" + key), rs(-1000)) << "the rows are the remaining line's";
  EXPECT_EQ(journalTotals(journalVoucherLines(session, key)).debit, rs(1000));
}

// With the setting off the chosen discount account is not stored and the discount is posted to
// pt::kDiscount. Saving the same entry with it on moves the row to kTds2. The old row's count
// falls to 0, so posting again replaces a voucher's rows instead of adding to them.
TEST_F(Journal, TdsAccountsAndDiscountSettingAsStored) {
  globals().DISCINCBJ = false;
  const std::string key = save(entry(pt::kShyam, 1000, false));
  JournalEntry credit = entry(kSales, 1000, true, key);
  credit.disc = rs(5);
  credit.discac = kTds2;  // chosen, but the setting is off
  save(credit);
  EXPECT_EQ(readJournal(session, key)->lines[1].discac, "") << "blank while DISCINCBJ is off";
  EXPECT_EQ(count("lgr", [&](const engine::Record& r) { return r.trimmed("f_mas") == pt::kDiscount; }), 1);
  globals().DISCINCBJ = true;
  // The line exists by now; still marked as being added, it would be refused as a second line of
  // its account.
  credit.adding = false;
  credit.loadedAccount = kSales;
  save(credit);
  EXPECT_EQ(readJournal(session, key)->lines[1].discac, kTds2);
  EXPECT_EQ(count("lgr", [&](const engine::Record& r) { return r.trimmed("f_mas") == pt::kDiscount; }), 0);
  EXPECT_EQ(count("lgr", [&](const engine::Record& r) { return r.trimmed("f_mas") == kTds2; }), 1);
}

// The lock on the 12th covers that day and everything before it, and two dates are checked: the
// one typed and the one stored. So a voucher of the 10th can't be moved out to the 20th either.
// Deleting a line or the voucher has its own refusal text, and no refused call touches the rows.
TEST_F(Journal, LockDateRefusesSaveAndDelete) {
  const std::string key = twoLines(pt::kShyam, kSales, 500, "20240610");
  globals().ACCTLOCKDT = "20240612";
  struct Case {
    const char* what;
    std::string key, date;
  };
  for (const Case& c : {Case{"new voucher on a locked date", kNewVoucher, "20240611"},
                        Case{"locked voucher moved to an open date", key, "20240620"},
                        Case{"open date moved onto the lock date", "", "20240612"}}) {
    SCOPED_TRACE(c.what);
    // An empty key in a case stands for a new voucher; here that is the one dated on the lock date
    // itself.
    JournalEntry e = entry(pt::kDiscount, 5, true, c.key.empty() ? kNewVoucher : c.key, c.date);
    EXPECT_EQ(saveJournalLine(session, e, kMenu).refusal, kCantEdit);
  }
  EXPECT_EQ(deleteJournalLine(session, key, kSales), kCantDelete);
  EXPECT_EQ(deleteJournalVoucher(session, key, kMenu), kCantDelete);
  EXPECT_EQ(keyed("tjll", key), 2);
  EXPECT_EQ(keyed("lgr", "J01" + key), 2);
}

// The branch is fixed when the voucher is created. Editing it later while working in 000000 must
// leave both journal lines and both ledger rows at 000001, though the edit posts them all again.
TEST_F(Journal, VoucherOfAnotherBranchKeepsItsBranch) {
  session.globals().branchcode = "000001";
  const std::string key = twoLines(pt::kShyam, kSales, 500);
  session.globals().branchcode = "000000";
  JournalEntry edit = entry(kSales, 500, true, key);
  edit.adding = false;
  edit.loadedAccount = kSales;
  edit.narration[0] = "CHANGED";
  save(edit);
  EXPECT_EQ(count("tjll", [&](const engine::Record& r) { return r.trimmed("f_mbrnch") == "000001"; }), 2);
  EXPECT_EQ(count("lgr", [&](const engine::Record& r) { return r.trimmed("f_mbrnch") == "000001"; }), 2);
  // A new voucher takes the working branch.
  const std::string head = twoLines(pt::kShyam, kSales, 10);
  EXPECT_EQ(readJournal(session, head)->branch, "000000");
}

// Lines are written as they are entered, so leaving without finishing has to undo stored rows. An
// edited voucher is put back from a snapshot, a new one is deleted whole.
TEST_F(Journal, ExitOfANewVoucherRemovesItAndOfAnEditedOnePutsItBack) {
  openBill("        12", 1000);
  const std::string key = save(entry(kSales, 400, false));
  vouchers::BillWork w = work(400, true, key, true);
  ASSERT_EQ(w.adjust(rowOf(w, "12"), rs(400), 'C', {}, {}, {}), "");
  JournalEntry e = entry(pt::kRam, 400, true, key);
  e.settlements = w.settlements();
  save(e);
  const pt::Snapshot before = rowsOf("J01" + key);
  // Must be taken before the first change, as the next delete already alters the stored rows.
  const JournalSnapshot opened = takeJournalSnapshot(session, key);
  // Opened for editing: a line deleted, another edited, the totals unequal.
  ASSERT_EQ(deleteJournalLine(session, key, pt::kRam), "");
  JournalEntry edit = entry(kSales, 999, false, key);
  edit.adding = false;
  edit.loadedAccount = kSales;
  save(edit);
  // The credit line is gone and the debit is now 999, so the totals are 999 and 0.
  EXPECT_FALSE(journalTotals(journalVoucherLines(session, key)).debit ==
               journalTotals(journalVoucherLines(session, key)).credit);
  restoreJournal(session, opened);
  // Putting back covers ledger rows and allocations as well as lines: the bill, opened again by
  // the deleted line, returns to -600.
  EXPECT_EQ(rowsOf("J01" + key), before);
  const auto back = readJournal(session, key);
  ASSERT_EQ(back->lines.size(), 2u);
  EXPECT_EQ(back->lines[0].amt, rs(-400));
  EXPECT_EQ(billOpen(), rs(-600));
  // A new voucher left unbalanced is removed whole.
  const std::string fresh = save(entry(pt::kShyam, 70, false));
  ASSERT_EQ(deleteJournalVoucher(session, fresh, kMenu), "");
  EXPECT_EQ(keyed("tjll", fresh), 0);
  EXPECT_EQ(keyed("lgr", "J01" + fresh), 0);
  EXPECT_EQ(keyed("olgr", "J01" + fresh), 0);
}

// Deleting from the list takes journal lines, ledger rows and allocations of all the voucher's
// accounts, and opens the bill again at -1000. This voucher's lines are -1000 and +900, so balance
// is no condition for deleting it.
TEST_F(Journal, BrowserDeleteTakesTheWholeVoucherForEveryAccount) {
  openBill("        12", 1000);
  const std::string key = save(entry(kSales, 1000, false));
  vouchers::BillWork w = work(1000, true, key, true);
  ASSERT_EQ(w.adjust(rowOf(w, "12"), rs(900), 'C', rs(100), {}, {}), "");
  JournalEntry e = entry(pt::kRam, 900, true, key);
  e.disc = rs(100);
  e.settlements = w.settlements();
  // 900 credited and 100 discount settle 1,000: the voucher's lines differ.
  e.amount = rs(1000);
  EXPECT_EQ(saveJournalLine(session, e, kMenu).refusal, kAdjustFirst);
  e.amount = rs(900);
  // The bill work is read again for 900, since the first was opened for 1000. The refused save
  // wrote no line, so this one still counts as being added.
  vouchers::BillWork w2 = work(900, true, key, true);
  ASSERT_EQ(w2.adjust(rowOf(w2, "12"), rs(900), 'C', rs(100), {}, {}), "");
  e.settlements = w2.settlements();
  save(e);
  const std::string other = twoLines(pt::kShyam, kSales, 5);
  // A key of this form is refused with its own message, and the vouchers of this test are
  // untouched by the attempt.
  EXPECT_EQ(deleteJournalVoucher(session, "   001", kMenu), kAutoposted);
  ASSERT_EQ(deleteJournalVoucher(session, key, kMenu), "");
  EXPECT_EQ(keyed("tjll", key), 0);
  EXPECT_EQ(keyed("lgr", "J01" + key), 0);
  EXPECT_EQ(keyed("olgr", "J01" + key), 0);
  EXPECT_EQ(billOpen(), rs(-1000));
  EXPECT_EQ(keyed("tjll", other), 2) << "another voucher stays";
}

// The row is written straight into tjll because a save would refuse an account that has no mas
// row. The lists must not drop it: the code stands in for the name, `known` is false, and its 25
// still counts, 500 + 25 = 525, or the totals would hide an imbalance.
TEST_F(Journal, ListsShowLinesOfMissingAccountsUnderTheirCode) {
  const std::string key = twoLines(pt::kShyam, kSales, 500);
  add("tjll", {{"unq", key}, {"f_mbook", "J01"}, {"f_mas", "Z99999"}, {"f_mbrnch", "000000"}, {"date", "20240615"},
               {"dvn", 1}, {"amt", -25.0}, {"cd", "D"}});
  const auto lines = journalVoucherLines(session, key);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].name, "Z99999");
  EXPECT_FALSE(lines[2].known);
  EXPECT_EQ(journalTotals(lines).debit, rs(525));
  EXPECT_EQ(journalBranchLines(session, "000000").size(), 3u);
  EXPECT_TRUE(journalBranchLines(session, "000001").empty());
}

// The voucher saved first has the latest date, so its key 000001 sorts last: date comes before
// key. The two of the 10th follow by daily number, 1 then 2, and each voucher's lines stay
// together.
TEST_F(Journal, BranchListIsByDateNumberAndKey) {
  const std::string late = twoLines(pt::kShyam, kSales, 1, "20240620");
  const std::string early = twoLines(pt::kShyam, kSales, 2, "20240610");
  const std::string second = twoLines(pt::kShyam, kSales, 3, "20240610");
  const auto lines = journalBranchLines(session, "000000");
  std::vector<std::string> keys;
  for (const auto& l : lines) keys.push_back(l.key);
  EXPECT_EQ(keys, (std::vector<std::string>{early, early, second, second, late, late}));
  // Positions count from 0, so the 20th begins at the fifth line. A date without lines gives -1,
  // not the nearest later one.
  EXPECT_EQ(firstLineOf(lines, "20240620"), 4);
  EXPECT_EQ(firstLineOf(lines, "20240611"), -1);
  EXPECT_EQ(lines[0].key, "000002");
  EXPECT_EQ(sideWord(lines[0].amt), "To");
  // A debit fills the debit column, padded to twelve characters, and leaves the credit column
  // empty. The list shows the amount without its minus sign.
  EXPECT_EQ(debitColumn(lines[0].amt), "        2.00");
  EXPECT_EQ(creditColumn(lines[0].amt), "");
  EXPECT_EQ(dvnColumn(lines[2].dvn), "  2");
}

// Amounts go up to 999,999,999.99 with at most two decimals and no sign or exponent; blank is
// accepted. Daily numbers are whole, from 1 to 99999, and blank is refused.
TEST_F(Journal, FieldsRefuseWhatDoesNotFit) {
  struct Case {
    const char* text;
    bool amount, number;
  };
  for (const Case& c : {Case{"999999999.99", true, false}, Case{"1000000000", false, false}, Case{"12.345", false, false},
                        Case{"-5", false, false}, Case{"1.5", true, false}, Case{"0", true, false},
                        Case{"1", true, true}, Case{"99999", true, true}, Case{"100000", true, false},
                        Case{"1e3", false, false}, Case{"", true, false}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(journalAmountField(c.text).has_value(), c.amount);
    EXPECT_EQ(dailyNumberField(c.text).has_value(), c.number);
  }
  JournalEntry e = entry(pt::kShyam, 0, false);
  // 100,000,000,000 paise is 1,000,000,000.00 rupees, one paisa over the largest amount. The save
  // checks the limits itself, so an entry that did not come through the field functions is held to
  // them too.
  e.amount = Amount::fromPaise(100000000000);
  EXPECT_EQ(saveJournalLine(session, e, kMenu).refusal, kAmountRefusal);
  e = entry(pt::kShyam, 5, false);
  e.dvn = 0;
  EXPECT_EQ(saveJournalLine(session, e, kMenu).refusal, kDailyNumberRefusal);
  e = entry("Q12345", 5, false);
  EXPECT_EQ(saveJournalLine(session, e, kMenu).refusal, kNoAccount);
  EXPECT_EQ(count("tjll", [](const engine::Record&) { return true; }), 0);
}

// The voucher of 70 has one line and cannot balance, so opening the company names it by date and
// daily number. The balanced voucher of the 15th is passed over. Number 4 is kept since nobody
// else holds it on the 18th.
TEST_F(Journal, CompanyOpeningWarnsOfTheFirstUnbalancedVoucher) {
  twoLines(pt::kShyam, kSales, 500);
  save(entry(pt::kShyam, 70, false, kNewVoucher, "20240618", 4));
  session.workspace().closeAll();
  // Dropped so that the messages compared below are those of this opening alone.
  ui.calls.clear();
  company_->open(session);
  EXPECT_EQ(messages(), std::vector<std::string>{"Journal Entry of 18/06/2024 4 uncomplete"});
}

// Two processes save eight vouchers each, and 2 x 8 must give 16 keys. Each seat debits its own
// account and both credit sales, so a shared key shows up either as a refused second sales line or
// as a key with more than two accounts.
TEST_F(Journal, TwoSeatsSavingAtOnceNeverShareAKey) {
  const auto codes = orv::testing::runTogether(2, [&](int seat) {
    ScriptedUi childUi;
    childUi.waitPause = std::chrono::milliseconds(1);
    Session s(childUi);
    company_->open(s);
    for (int i = 0; i < 8; ++i) {
      JournalEntry first = entry(seat == 0 ? pt::kShyam : pt::kDiscount, 10 + i, false);
      const JournalSave a = saveJournalLine(s, first, kMenu);
      // Results travel as exit codes, because a gtest failure recorded in a child process would
      // not reach the parent: 3 is a refused first line, 4 a refused second.
      if (!a.saved()) return 3;
      JournalEntry second = entry(kSales, 10 + i, true, a.key);
      // The other seat may have taken the proposed number meanwhile, so the second line carries
      // the one the save settled on.
      second.dvn = a.dvn;
      if (!saveJournalLine(s, second, kMenu).saved()) return 4;
    }
    s.workspace().closeAll();
    return 0;
  });
  ASSERT_EQ(codes, (std::vector<int>{0, 0}));
  std::map<std::string, std::vector<std::string>> byKey;
  engine::Table& t = table("tjll");
  for (t.goTop(); !t.eof(); t.skip()) byKey[t.record().trimmed("unq")].push_back(t.record().trimmed("f_mas"));
  EXPECT_EQ(byKey.size(), 16u);
  for (const auto& [key, accounts] : byKey) {
    SCOPED_TRACE(key);
    EXPECT_EQ(accounts.size(), 2u) << "one voucher's lines never merge with another's";
    EXPECT_TRUE(ledgerSumOf("J01" + key).isZero());
  }
}

}  // namespace
}  // namespace orv::programs::journal
