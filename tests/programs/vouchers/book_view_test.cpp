// A cash or bank book as its browser lists it: running balances worked out
// in memory in the book's order, branches, periods, the clearing-date view,
// the rows below zero, the refusals on a chosen row and the clearing date.
#include "programs/vouchers/book_view.h"

#include "../posting/posting_fixture.h"
#include "programs/vouchers/voucher_save.h"

namespace orv::programs::vouchers {
namespace {

using posting::testing::PostingCompany;
namespace pt = posting::testing;

Amount rs(double rupees) { return Amount::ofNumber(rupees); }

// Rows go straight into the table without the voucher saver, so a test can set keys, dates and
// clearing dates that saving would not produce in that order.
class BookView : public PostingCompany {
 public:
  // A `tcbl` row of book `book` written straight into the table.
  void row(const std::string& book, const std::string& key, const std::string& date, double amt,
           const std::string& account = pt::kShyam, const std::string& branch = "000000",
           const std::string& clearing = "", const std::string& pstunq = "") {
    // The side is taken from the sign, with zero on the credit side. The stored bal is 0 in each
    // row, so a balance that a test sees in a listing must have been worked out by the listing.
    add("tcbl", {{"unq", key}, {"f_mbook", book}, {"f_mas", account}, {"date", date}, {"amt", amt},
                 {"cd", amt < 0 ? "D" : "C"}, {"f_mbrnch", branch}, {"clrdate", engine::Value::date(clearing)},
                 {"pstunq", pstunq}, {"bal", 0.0}});
  }
  // (key, amount, balance) of listed rows, as tests compare them.
  static std::vector<std::tuple<std::string, double, double>> shown(const std::vector<BookRow>& rows) {
    std::vector<std::tuple<std::string, double, double>> out;
    for (const BookRow& r : rows) out.emplace_back(r.key, r.amt.toNumber(), r.bal.toNumber());
    return out;
  }
  using Shown = std::vector<std::tuple<std::string, double, double>>;
  // The stored `bal` and `cd` of every row, to prove a listing writes nothing.
  std::vector<std::string> storedWorkingFields() {
    std::vector<std::string> out;
    engine::Table& t = table("tcbl");
    // The texts are gathered in the table's current order, so a before and after comparison also
    // needs that order to be unchanged.
    for (t.goTop(); !t.eof(); t.skip()) out.push_back(t.record().text("bal") + t.record().text("cd"));
    return out;
  }
};

TEST_F(BookView, CashBookSharedByTwoBranchesListsEachBranchWithItsOwnBalance) {
  row("C01", "000001", "20240401", 1000, "C01BBB", "000000");  // the opening, at the head office
  row("C01", "000002", "20240501", 300, pt::kShyam, "000001");
  row("C01", "000003", "20240505", 500, pt::kShyam, "000000");
  row("C01", "000004", "20240506", -200, pt::kShyam, "000001");
  const auto head = bookListing(session, "C01", listingBranch("C01", "000000"), BookOrder::AccountsDate, {});
  // The head office runs 1000, then 1000 + 500 = 1500. The two rows of branch 000001 between them
  // leave its balance alone.
  EXPECT_EQ(shown(head.rows), (Shown{{"000001", 1000, 1000}, {"000003", 500, 1500}}));
  const auto north = bookListing(session, "C01", listingBranch("C01", "000001"), BookOrder::AccountsDate, {});
  EXPECT_EQ(shown(north.rows), (Shown{{"000002", 300, 300}, {"000004", -200, 100}}))
      << "the opening row is the head office's only";
  // A bank book is listed over every branch.
  row("B01", "000005", "20240501", 700, pt::kShyam, "000001");
  row("B01", "000006", "20240502", -100, pt::kShyam, "000000");
  EXPECT_EQ(listingBranch("B01", "000001"), "");
  const auto bank = bookListing(session, "B01", listingBranch("B01", "000001"), BookOrder::AccountsDate, {});
  // One balance runs through both branches, 700 and then 700 - 100 = 600, although the branch
  // passed in was 000001.
  EXPECT_EQ(shown(bank.rows), (Shown{{"000005", 700, 700}, {"000006", -100, 600}}));
}

TEST_F(BookView, PeriodInMidYearStartsFromTheBalanceOfEveryEarlierRow) {
  row("C01", "000001", "20240401", 1000, "C01BBB");
  row("C01", "000002", "20240510", -250);
  row("C01", "000003", "20240610", 40);
  row("C01", "000004", "20240710", -60);
  const auto june = bookListing(session, "C01", "000000", BookOrder::AccountsDate, {"20240601", "20240630", ""});
  // The June row starts from what the earlier rows leave: 1000 - 250 = 750, and 40 more makes 790.
  // The earlier rows count in the balance but are not listed.
  EXPECT_EQ(shown(june.rows), (Shown{{"000003", 40, 790}}));
  // The account filter keeps the balances of the whole book.
  const auto shyam = bookListing(session, "C01", "000000", BookOrder::AccountsDate, {"", "", pt::kShyam});
  // The opening row belongs to another account and is hidden, yet 000002 still shows 1000 - 250 =
  // 750. The filter therefore has to act after the balances are summed.
  EXPECT_EQ(shown(shyam.rows), (Shown{{"000002", -250, 750}, {"000003", 40, 790}, {"000004", -60, 730}}));
}

TEST_F(BookView, ReceiptIsSummedBeforeAPaymentEnteredEarlierOnTheSameDate) {
  row("C01", "000001", "20240401", 100, "C01BBB");
  row("C01", "000005", "20240601", -120);  // entered first
  row("C01", "000006", "20240601", 50);
  const auto all = bookListing(session, "C01", "000000", BookOrder::AccountsDate, {});
  // Within a date the credit side comes before the debit side, whatever the keys: 100 + 50 = 150,
  // then 150 - 120 = 30.
  EXPECT_EQ(shown(all.rows), (Shown{{"000001", 100, 100}, {"000006", 50, 150}, {"000005", -120, 30}}));
  // The negative listing must sum in the same order as the book listing, otherwise it would report
  // a shortfall that the book itself never shows.
  EXPECT_TRUE(negativeBalanceListing(session, "C01", "000000").rows.empty())
      << "taken in key order the payment would have run the book to -20.00";
}

TEST_F(BookView, RowWhoseAccountIsMissingIsListedUnderItsCodeAndCounts) {
  row("C01", "000001", "20240401", 100, "C01BBB");
  // No account master is set up for Z99999, so the listing has to fall back on the bare code as
  // the name.
  row("C01", "000002", "20240601", 30, "Z99999");
  row("C01", "000003", "20240602", 0);
  const auto all = bookListing(session, "C01", "000000", BookOrder::AccountsDate, {});
  ASSERT_EQ(all.rows.size(), 3u);
  // account() is asked by the row's position in the listing, here the second row, and also tells
  // whether the master was found.
  EXPECT_EQ(all.account(1).name, "Z99999");
  EXPECT_TRUE(all.account(1).missing);
  EXPECT_EQ(all.account(2).name, "SHYAM STORES");
  // 100 + 30 + 0 = 130. Leaving the row out would make all later balances wrong by 30.
  EXPECT_EQ(all.rows[2].bal, rs(130)) << "the missing account's row counts in the balance";
  EXPECT_EQ(all.rows[2].cd(), 'C') << "an amount of 0 is on the credit side";
}

TEST_F(BookView, ClearingDateListingTakesOnlyClearedRowsInClearingOrder) {
  row("B01", "000001", "20240401", 1000, "B01BBB", "000000", "20240401");
  row("B01", "000002", "20240501", -300, pt::kShyam, "000000", "20240520");
  row("B01", "000003", "20240505", 200, pt::kShyam, "000000", "20240510");
  row("B01", "000004", "20240506", -50);  // not cleared
  const auto cleared = bookListing(session, "B01", "", BookOrder::ClearingDate, {});
  // 000003 was cleared on 10 May and 000002 on 20 May, so they change places against the
  // accounting order: 1000 + 200 = 1200, then 1200 - 300 = 900. The uncleared -50 is neither
  // listed nor summed.
  EXPECT_EQ(shown(cleared.rows), (Shown{{"000001", 1000, 1000}, {"000003", 200, 1200}, {"000002", -300, 900}}));
  // The period applies to the accounting date.
  const auto may = bookListing(session, "B01", "", BookOrder::ClearingDate, {"20240502", "20240531", ""});
  // 000002 is dated 1 May and falls outside the period, although it cleared on 20 May. The balance
  // of 1200 still includes the opening 1000, which comes earlier in the clearing order.
  EXPECT_EQ(shown(may.rows), (Shown{{"000003", 200, 1200}}));
}

TEST_F(BookView, ListingWritesNothingIntoTheSharedRows) {
  row("C01", "000001", "20240401", 100, "C01BBB");
  // Takes the book to 100 - 300 = -200, so the negative listing has a row to find and does not
  // pass this test by doing nothing.
  row("C01", "000002", "20240601", -300);
  const auto before = storedWorkingFields();
  (void)bookListing(session, "C01", "000000", BookOrder::AccountsDate, {});
  (void)negativeBalanceListing(session, "C01", "000000");
  EXPECT_EQ(storedWorkingFields(), before);
}

TEST_F(BookView, NegativeRowsInDateSideAndKeyOrderOfTheWorkingBranchOnly) {
  row("C01", "000001", "20240401", 0, "C01BBB");
  row("C01", "000002", "20240601", -100);         // 50 received first: -50
  row("C01", "000003", "20240601", 50);           // 50
  row("C01", "000004", "20240602", 200);          // 150
  row("C01", "000009", "20240603", -300);         // -160 (after 000008)
  row("C01", "000008", "20240603", -10);          // 140
  row("C01", "000010", "20240604", 500);          // 340
  row("C01", "000011", "20240601", -1000, pt::kShyam, "000001");  // another branch
  const auto negative = negativeBalanceListing(session, "C01", "000000");
  // Only the rows at which the balance stands below zero are returned, each with that balance.
  // 000008 goes before 000009 although it was added later: 150 - 10 = 140, then 140 - 300 = -160.
  EXPECT_EQ(shown(negative.rows), (Shown{{"000002", -100, -50}, {"000009", -300, -160}}));
  const auto north = negativeBalanceListing(session, "C01", "000001");
  // The other branch starts from zero and gets nothing from the rows of branch 000000, so its
  // single payment stands at -1000.
  EXPECT_EQ(shown(north.rows), (Shown{{"000011", -1000, -1000}}));
  // A book that never runs below zero lists nothing.
  row("C02", "000012", "20240601", 10);
  EXPECT_TRUE(negativeBalanceListing(session, "C02", "000000").rows.empty());
}

TEST_F(BookView, RefusalsOnAChosenRow) {
  // One chosen row, the action asked for and the lock date in force. An empty optional as message
  // means that the action is allowed.
  struct Case {
    const char* what;
    BookAction action;
    BookRow row;
    std::string lockDate;
    std::optional<std::string> message;
  };
  // Fills just the fields on which these refusals turn: key, account, date and pstunq. Amount and
  // balance keep their defaults.
  auto r = [](const char* key, const char* account, const char* date, const char* pstunq = "") {
    BookRow b;
    b.key = key;
    b.account = account;
    b.date = date;
    b.pstunq = pstunq;
    return b;
  };
  // The order of the checks shows when a row is both automatic and locked: Edit reports the
  // automatic entry, Delete reports the lock. The lock date itself is locked, the day after is
  // free. Print ignores the lock and allows an invoice's row, but refuses the opening row and
  // automatic keys with the Edit wording. The trailing blanks belong to the expected messages.
  const std::vector<Case> cases = {
      {"voucher may be edited", BookAction::Edit, r("000004", pt::kShyam, "20240601"), "", std::nullopt},
      {"edit of an invoice's row", BookAction::Edit, r(" 00012", pt::kCashSales, "20240601", "S01000012"), "",
       "Autoposted Entry found, Cann't Edit"},
      {"edit of an automatic key", BookAction::Edit, r("   PRC", pt::kShyam, "20240601"), "",
       "Autoposted Entry found, Cann't Edit"},
      {"edit of the opening row", BookAction::Edit, r("000001", "C01BBB", "20240401"), "",
       "Autoposted Entry found, Cann't Edit"},
      {"edit on the lock date", BookAction::Edit, r("000004", pt::kShyam, "20240601"), "20240601",
       "Cant Edit          "},
      {"edit after the lock date", BookAction::Edit, r("000004", pt::kShyam, "20240602"), "20240601", std::nullopt},
      {"automatic row on a locked date tells it is automatic", BookAction::Edit,
       r(" 00012", pt::kCashSales, "20240501", "S01000012"), "20240601", "Autoposted Entry found, Cann't Edit"},
      {"delete on a locked date tells the lock first", BookAction::Delete,
       r(" 00012", pt::kCashSales, "20240501", "S01000012"), "20240601", "Cant Delete          "},
      {"delete of an invoice's row", BookAction::Delete, r(" 00012", pt::kCashSales, "20240601", "S01000012"), "",
       "Autoposted Entry found, Cann't Delete"},
      {"clearing date of a locked voucher", BookAction::SetClearing, r("000004", pt::kShyam, "20240301"),
       "20240331", "Cant Edit          "},
      {"print of an invoice's row is allowed", BookAction::Print,
       r(" 00012", pt::kCashSales, "20240601", "S01000012"), "", std::nullopt},
      {"print of a locked voucher is allowed", BookAction::Print, r("000004", pt::kShyam, "20240301"), "20240331",
       std::nullopt},
      {"print of the opening row", BookAction::Print, r("000001", "C01BBB", "20240401"), "",
       "Autoposted Entry found, Cann't Edit"},
      {"print of an automatic key", BookAction::Print, r("   TCE", pt::kShyam, "20240601"), "",
       "Autoposted Entry found, Cann't Edit"},
  };
  for (const Case& c : cases) {
    const auto refusal = actionRefusal(c.action, c.row, "C01", c.lockDate);
    // Reduces the refusal to its message so that an allowed action and a refused one can be
    // compared in one check. A failure names its case and the loop goes on.
    EXPECT_EQ(refusal ? std::optional<std::string>(refusal->message) : std::nullopt, c.message) << c.what;
  }
}

TEST_F(BookView, ClearingDateIsSetOnBothRowsOfAContraAndRefusedWhenLocked) {
  // Masters for the books' own accounts, since the payment below goes from cash book C01 to
  // B01BBB, the bank book's account.
  add("mas", {{"code", "C01BBB"}, {"name", "CASH HEAD OFFICE"}});
  add("mas", {{"code", "B01BBB"}, {"name", "STATE BANK"}});
  add("bk", {{"code", "B01"}, {"name", "STATE BANK"}, {"f_mbrnch", "000000"}});
  VoucherInput in;
  in.book = "C01";
  in.receipt = false;
  in.date = "20240615";
  in.branch = "000000";
  in.account.code = "B01BBB";
  in.amount = rs(500);
  // Saved through the real voucher saver, because the test needs the pair of rows that a contra
  // leaves, one in each book.
  const VoucherSave s = saveVoucher(session, in, voucherMenuId(in.book));
  ASSERT_TRUE(s.saved()) << s.refusal;
  // The saved key begins with the three characters of the book code, while unq in tcbl holds only
  // the rest.
  const std::string key = s.key.substr(3);
  // Called for the bank book although the voucher was entered in the cash book; the shared key
  // must lead to both rows.
  EXPECT_FALSE(setClearingDate(session, "B01", key, "20240620", ""));
  engine::Table& t = table("tcbl");
  int cleared = 0;
  for (t.goTop(); !t.eof(); t.skip())
    if (t.record().trimmed("unq") == key) {
      EXPECT_EQ(t.record().date("clrdate"), "20240620") << t.record().trimmed("f_mbook");
      ++cleared;
    }
  // Without this count the loop above would also pass if no row, or only one of the two, had the
  // key.
  EXPECT_EQ(cleared, 2);
  // The new clearing date lies after the lock date, but the voucher is dated 15 June and so falls
  // in the locked period, which is enough to refuse.
  const auto locked = setClearingDate(session, "B01", key, "20240701", "20240630");
  ASSERT_TRUE(locked);
  EXPECT_EQ(locked->message, "Cant Edit          ");
  // A refused change must leave the earlier clearing date on both rows, not just on the one in the
  // book that was asked for.
  for (t.goTop(); !t.eof(); t.skip())
    if (t.record().trimmed("unq") == key) { EXPECT_EQ(t.record().date("clrdate"), "20240620"); }
  // No row has this key. The call answers with an error message to show, not with a silent
  // success.
  const auto gone = setClearingDate(session, "B01", "000099", "20240701", "");
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->title, "ORV:Error");
}

}  // namespace
}  // namespace orv::programs::vouchers
