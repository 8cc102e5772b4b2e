// The cash and bank book table: voucher keys, vouchers, balances.
#include "programs/posting/cash_book.h"

#include "posting_fixture.h"

namespace orv::programs::posting::testing {
namespace {

using CashBook = PostingCompany;

// Each case fills the table with keys, some on deleted rows, and asks for the next key while
// holding the table lock.
TEST_F(CashBook, NextVoucherKeyIsTheHighestSixDigitKeyPlusOne) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, bool>> rows;  // key, marked deleted
    const char* next;
  };
  const Case cases[] = {
      {"empty table", {}, "000001"},
      {"highest 000041", {{"000007", false}, {"000041", false}, {"000012", false}}, "000042"},
      {"a deleted row still holds its key", {{"000041", false}, {"000050", true}}, "000051"},
      {"keys of posted rows never count", {{"000041", false}, {" 99999", false}, {"   CSP", false}}, "000042"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows of earlier cases lose their keys.
    engine::Table& tcbl = table("tcbl");
    // Deleted rows must be visible here because they still count towards the highest key. Left
    // with its key, the deleted 000050 of the third case would make the fourth answer 000051
    // instead of 000042.
    tcbl.setShowDeleted(true);
    for (tcbl.goTop(); !tcbl.eof(); tcbl.skip()) {
      tcbl.replace("unq", engine::Value(""));
      if (!tcbl.deleted()) tcbl.deleteRecord();
    }
    // Back to the normal view before the case's own rows go in.
    tcbl.setShowDeleted(false);
    for (const auto& [key, gone] : c.rows) {
      add("tcbl", {{"unq", key}, {"f_mbook", "C01"}});
      // Relies on `add` leaving the table on the row it has just appended.
      if (gone) tcbl.deleteRecord();
    }
    // The key is read under the table lock, since another seat could otherwise take the same
    // number before the row is written.
    ASSERT_TRUE(tcbl.tryLockTable());
    EXPECT_EQ(nextVoucherKey(tcbl), c.next);
    tcbl.unlockTable();
  }
}

TEST_F(CashBook, ContraVoucherMovesMoneyBetweenBooksWithOneKey) {
  // Serves twice: it sets the highest key, so the voucher gets 000042, and it gives the cash book
  // its 2000.
  add("tcbl", {{"unq", "000041"}, {"f_mbook", "C01"}, {"f_mas", "C01BBB"}, {"date", "20240401"}, {"amt", 2000}});
  VoucherRow paid;
  paid.f_mbook = "C01";
  paid.f_mas = "B01BBB";
  paid.date = "20240502";
  paid.amt = Amount::rupees(-500);
  paid.desa = "TO BANK";
  // The other half of the contra: book and account change places and the sign turns, while date
  // and text stay the same.
  VoucherRow mirror = paid;
  mirror.f_mbook = "B01";
  mirror.f_mas = "C01BBB";
  mirror.amt = Amount::rupees(500);
  const std::string key = appendVoucher(session, {paid, mirror});
  EXPECT_EQ(key, "000042");
  EXPECT_FALSE(table("tcbl").holdsTableLock()) << "the writer releases the lock it took";
  std::vector<std::pair<std::string, std::string>> rows;
  engine::Table& tcbl = table("tcbl");
  for (tcbl.goTop(); !tcbl.eof(); tcbl.skip())
    if (tcbl.text("unq") == key) rows.emplace_back(tcbl.trimmed("f_mbook"), tcbl.trimmed("cd"));
  // The side follows the sign: -500 is stored as D, +500 as C.
  EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::string>>{{"C01", "D"}, {"B01", "C"}}));
  // The balance includes the day asked for: 2000 the day before the voucher, 2000 - 500 = 1500 on
  // its date.
  EXPECT_EQ(bookBalance(session, "C01", "20240501").text(), "2000.00");
  EXPECT_EQ(bookBalance(session, "C01", "20240502").text(), "1500.00");
  EXPECT_EQ(bookBalance(session, "B01", "20240502").text(), "500.00");
  EXPECT_TRUE(rowsOf("C01000042").ledger.empty()) << "a contra writes no ledger row";
}

TEST_F(CashBook, RunningBalanceFollowsDateSideAndKeyWithinTheBranch) {
  // The "?" in `cd` marks a row as untouched; a row the function rewrites gets its real side
  // instead.
  auto line = [&](const char* unq, const char* date, double amt, const char* branch) {
    add("tcbl", {{"unq", unq}, {"f_mbook", "C01"}, {"f_mas", kRam}, {"date", date}, {"amt", amt},
                 {"f_mbrnch", branch}, {"cd", "?"}});
  };
  // Rows go in out of order, so the result can't come from the table's own sequence.
  line("000003", "20240402", -300, "000000");
  line("000001", "20240401", 1000, "000000");
  line("000004", "20240402", 200, "000000");
  line("000002", "20240401", 50, "000001");
  writeRunningBalances(session, "C01", "000000");
  std::map<std::string, std::pair<double, std::string>> bal;
  engine::Table& tcbl = table("tcbl");
  for (tcbl.goTop(); !tcbl.eof(); tcbl.skip()) bal[tcbl.trimmed("unq")] = {tcbl.number("bal"), tcbl.trimmed("cd")};
  EXPECT_DOUBLE_EQ(bal["000001"].first, 1000);
  // On 20240402 the +200 of key 000004 counts before the -300 of key 000003, though its key is
  // higher: 1000, 1200, 900. The 50 of the other branch is in none of these.
  EXPECT_DOUBLE_EQ(bal["000004"].first, 1200) << "a receipt comes before a payment of the same day";
  EXPECT_DOUBLE_EQ(bal["000003"].first, 900);
  EXPECT_EQ(bal["000003"].second, "D");
  EXPECT_EQ(bal["000002"].second, "?") << "another branch's row is left alone";
}

}  // namespace
}  // namespace orv::programs::posting::testing
