// The trial balance build: balances, books, closing stock, new accounts,
// alternate schedules, schedule totals, and one build at a time across seats.
#include "programs/accounts/trialbld.h"
#include "programs/accounts/stkvaltbl.h"

#include <thread>

#include "accounts_fixture.h"
#include "lib/locks.h"

namespace orv::programs::accounts::testing {
namespace {

class TrialBuildTest : public AccountsCompany {};

TEST_F(TrialBuildTest, BalancesAreOpeningPlusLedgerUpToTheDateIncluded) {
  schedule("A01");
  account("A00001", "A01", 100);
  account("A00002", "A01", -40);
  ledger("A00001", "20240501", 50);
  ledger("A00001", "20240601", -30);
  ledger("A00001", "20240602", 1000);  // after the date
  ledger("A00002", "20240510", 25);
  ledger("A00002", "20240520", -25);   // totals zero: the opening stays
  trialbld(session, false, "20240601");
  EXPECT_DOUBLE_EQ(clbal("A00001"), 120);
  EXPECT_DOUBLE_EQ(clbal("A00002"), -40);
  EXPECT_DOUBLE_EQ(scheduleTotal("A01"), 80);
}

TEST_F(TrialBuildTest, DateBeforeTheYearGivesOpeningsOnlyAndIgnoresStockFeed) {
  schedule("A01", "B01");
  schedule("B01");
  account("A00001", "A01", -70);  // a debit under liabilities
  account("C01BBB", "B01", -500);
  book("C01");
  cash("C01", "20240401", 999);
  ledger("A00001", "20240301", 10);
  category("T01", "A00001", 300);
  bool windowShown = false;
  auto build = trialbld(session, true, "20240331", [&](auto&) { windowShown = true; });
  EXPECT_TRUE(build.openingOnly);
  EXPECT_FALSE(windowShown);
  EXPECT_DOUBLE_EQ(clbal("A00001"), -70);
  EXPECT_DOUBLE_EQ(clbal("C01BBB"), -500);
  EXPECT_EQ(reportSchedule("A00001"), "B01");
  EXPECT_DOUBLE_EQ(scheduleTotal("B01"), -570);
  EXPECT_DOUBLE_EQ(scheduleTotal("A01"), 0);
}

TEST_F(TrialBuildTest, YearStartIncludesThatDaysRowsAndTheBookOpening) {
  schedule("B01");
  account("C01BBB", "B01", 12345);  // a book account's opbal is never added
  account("S00001", "B01");
  book("C01");
  book("S01");  // not a cash or bank book
  cash("C01", "20240401", 500);     // the book's opening row (a debit opening of 500 is -500 here)
  cash("C01", "20240401", -200);
  cash("C01", "20240402", 1000);
  ledger("S00001", "20240401", -75);
  trialbld(session, false, "20240401");
  EXPECT_DOUBLE_EQ(clbal("C01BBB"), -300);
  EXPECT_DOUBLE_EQ(clbal("S00001"), -75);
}

TEST_F(TrialBuildTest, LedgerCodeWithoutAccountBecomesANewAccountInNoSchedule) {
  schedule("A01");
  account("A00001", "A01");
  ledger("A00001", "20240501", 60);
  ledger("Z99999", "20240501", -60);
  ledger("C05BBB", "20240501", 77);  // a book account's code is never added
  auto build = trialbld(session, false, "20250331");
  EXPECT_EQ(build.addedAccounts, std::vector<std::string>{"Z99999"});
  engine::Record added = rowOf("mas", "Z99999");
  EXPECT_EQ(added.trimmed("name"), "Z99999");
  EXPECT_DOUBLE_EQ(added.number("clbal"), -60);
  EXPECT_EQ(added.trimmed("f_asch"), "");
  EXPECT_DOUBLE_EQ(scheduleTotal("A01"), 60);
  EXPECT_THROW(rowOf("mas", "C05BBB"), std::runtime_error);
  // Built again, the added account is an ordinary one and is not added twice.
  EXPECT_TRUE(trialbld(session, false, "20250331").addedAccounts.empty());
  EXPECT_DOUBLE_EQ(clbal("Z99999"), -60);
}

TEST_F(TrialBuildTest, BookWithoutItsAccountLeavesTheDifferenceOfItsBalance) {
  schedule("A01");
  account("A00001", "A01");
  book("B01");
  cash("B01", "20240410", 400);  // a deposit: the bank would be a debit of 400
  ledger("A00001", "20240410", 400);
  trialbld(session, false, "20250331");
  EXPECT_DOUBLE_EQ(clbal("A00001"), 400);
  EXPECT_DOUBLE_EQ(difference(), 400);
}

// Accounts move to the alternate schedule on the unusual sign of the head
// and side of their own schedule, one step only.
TEST_F(TrialBuildTest, AlternateScheduleByHeadSideAndSign) {
  struct Case {
    const char* own;
    int side;
    double balance;
    bool moves;
  } cases[] = {
      {"A01", 0, -10, true},  {"A02", 0, 10, false},  {"B01", 0, 10, true},   {"B02", 0, -10, false},
      {"C01", 1, 10, true},   {"C02", 1, -10, false}, {"D01", 2, -10, true},  {"D02", 2, 10, false},
      {"C03", 0, 10, false},  {"D03", 3, -10, false}, {"E01", 0, -10, false},
  };
  auto code = [](int i) { return "K" + std::to_string(10000 + i); };
  int n = 0;
  for (const Case& c : cases) {
    schedule(c.own, "X01", c.side);
    account(code(n++), c.own, c.balance);
  }
  schedule("X01", "X02");  // its own alternate is never followed
  schedule("X02");
  schedule("A09");         // no alternate: stays
  account("K00099", "A09", -5);
  trialbld(session, false, "20250331");
  n = 0;
  double moved = 0;
  for (const Case& c : cases) {
    const std::string account = code(n++);
    EXPECT_EQ(reportSchedule(account), c.moves ? "X01" : c.own) << c.own << " " << c.balance;
    if (c.moves) moved += c.balance;
  }
  EXPECT_EQ(reportSchedule("K00099"), "A09");
  EXPECT_DOUBLE_EQ(scheduleTotal("X01"), moved);
  EXPECT_DOUBLE_EQ(scheduleTotal("X02"), 0);
  EXPECT_DOUBLE_EQ(scheduleTotal("A09"), -5);
}

TEST_F(TrialBuildTest, MovedAccountReturnsOnceItsSignIsUsualAgainAlsoBeforeTheYear) {
  schedule("A01", "B01");
  schedule("B01");
  account("A00001", "A01", 100);
  ledger("A00001", "20240501", -150);
  trialbld(session, false, "20240601");
  EXPECT_EQ(reportSchedule("A00001"), "B01");
  EXPECT_DOUBLE_EQ(scheduleTotal("B01"), -50);
  trialbld(session, false, "20240430");
  EXPECT_EQ(reportSchedule("A00001"), "A01");
  EXPECT_DOUBLE_EQ(scheduleTotal("B01"), 0);
  trialbld(session, false, "20240601");
  trialbld(session, false, "20240101");
  EXPECT_EQ(reportSchedule("A00001"), "A01");
  EXPECT_DOUBLE_EQ(scheduleTotal("A01"), 100);
}

TEST_F(TrialBuildTest, ClosingStockCreditsSharedAccountsAndDebitsTheInventory) {
  schedule("B01");
  schedule("C01");
  account("I00001", "B01");  // the inventory account
  account("S00001", "C01");  // closing stock, shared by two categories
  account("S00002", "C01");
  globals().cdinve = "I00001";
  category("T01", "S00001", 1000);
  category("T02", "S00001", 250.5);
  category("T03", "S00002", 100);
  category("T04", "NOSUCH", 40);  // counts in the total only
  trialbld(session, false, "20250331");
  EXPECT_DOUBLE_EQ(clbal("S00001"), 1250.5);
  EXPECT_DOUBLE_EQ(clbal("S00002"), 100);
  EXPECT_DOUBLE_EQ(clbal("I00001"), -1390.5);
  EXPECT_DOUBLE_EQ(difference(), -40);
}

TEST_F(TrialBuildTest, WithoutInventoryAccountTheDifferenceIsTheTotalStock) {
  schedule("C01");
  account("S00001", "C01");
  category("T01", "S00001", 800);
  category("T02", "S00001", 200);
  trialbld(session, false, "20250331");
  EXPECT_DOUBLE_EQ(clbal("S00001"), 1000);
  EXPECT_DOUBLE_EQ(difference(), 1000);
}

TEST_F(TrialBuildTest, InventoryAsClosingStockAccountAndLedgerRowsTakeThePlaceOfStock) {
  schedule("B01");
  schedule("C01");
  account("I00001", "B01", -10);
  account("S00001", "C01", 5);
  globals().cdinve = "I00001";
  category("T01", "I00001", 300);  // the inventory's own credit is replaced by the debit
  category("T02", "S00001", 700);
  ledger("S00001", "20240901", 20);  // ledger rows: no stock added
  trialbld(session, false, "20250331");
  EXPECT_DOUBLE_EQ(clbal("S00001"), 25);
  EXPECT_DOUBLE_EQ(clbal("I00001"), -1010);
}

TEST_F(TrialBuildTest, StockFeedShowsStoredValuesAndStoresWhatIsTyped) {
  schedule("C01");
  account("S00001", "C01");
  category("T01", "S00001", 120);
  std::vector<ClosingStockLine> shown;
  trialbld(session, true, "20250331", [&](std::vector<ClosingStockLine>& lines) {
    shown = lines;
    lines[0].clstock = Amount::fromPaise(45025);
  });
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].name, "CATEGORY T01");
  EXPECT_EQ(shown[0].clstock, Amount::rupees(120));
  EXPECT_DOUBLE_EQ(rowOf("stc", "T01").number("clstock"), 450.25);
  EXPECT_DOUBLE_EQ(clbal("S00001"), 450.25);
  // Without the feed the typed value is used again, unchanged.
  trialbld(session, false, "20250331", [&](auto&) { ADD_FAILURE() << "no window without the feed"; });
  EXPECT_DOUBLE_EQ(clbal("S00001"), 450.25);
}

// With AUTOCLSTK on the stock is valued first, as on the build's date, at the
// year's purchase rate; stock with neither opening nor purchase value is 0.
TEST_F(TrialBuildTest, AutomaticClosingStockIsValuedAsOnTheDateAndShownInTheWindow) {
  globals().AUTOCLSTK = true;
  schedule("C01");
  account("S00001", "C01");
  category("T01", "S00001", 999);  // replaced by the valuation
  category("T02", "S00001", 50);   // no products: 0
  clear("prd");
  clear("tpurl");
  clear("twsll");
  add("prd", {{"code", Value("A00001")}, {"name", Value("APPLE")}, {"f_mstcat", Value("T01")}});
  add("prd", {{"code", Value("B00001")}, {"name", Value("BANANA")}, {"f_mstcat", Value("T01")}});
  auto line = [&](const char* alias, const char* product, const char* book, const char* date, double qty, double amt) {
    add(alias, {{"f_mprd", Value(product)}, {"f_mpack", Value("000000")}, {"f_mbook", Value(book)},
                {"date", Value(date)}, {"qty", Value(qty)}, {"amt", Value(amt)}});
  };
  line("tpurl", "A00001", "P01", "20240410", 10, 1000);
  line("tpurl", "A00001", "P01", "20240901", 10, 5000);  // after the date
  line("twsll", "A00001", "S01", "20240420", 4, 800);
  line("tpurl", "B00001", "P55", "20240410", 7, 700);    // another receipt: no value
  std::vector<ClosingStockLine> shown;
  trialbld(session, true, "20240630", [&](std::vector<ClosingStockLine>& lines) { shown = lines; });
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].clstock, Amount::rupees(600));
  EXPECT_TRUE(shown[1].clstock.isZero());
  EXPECT_DOUBLE_EQ(rowOf("stc", "T01").number("clstock"), 600);
  EXPECT_DOUBLE_EQ(rowOf("stc", "T02").number("clstock"), 0);
  EXPECT_DOUBLE_EQ(clbal("S00001"), 600);
  // The same run refreshes the running purchase rate: 1,000.00 for 10.
  EXPECT_DOUBLE_EQ(rowOf("prd", "A00001").number("pprice"), 100);
}

// The average rate of a purchase need not end: each product's stock value is
// kept to five decimals and a category's sum taken to the paisa once.
TEST_F(TrialBuildTest, ClosingStockAtAnAverageRateIsSummedExactly) {
  clear("prd");
  clear("tpurl");
  clear("twsll");
  category("T01", "S00001", 0);
  category("T02", "S00001", 0);
  struct Product { const char* code; const char* category; double boughtQty, boughtAmt, soldQty; };
  // Three products of T01 bought 3 for 100.00 and 2 left: 66.66667 each,
  // 200.00001 in all -> 200.00 (not 3 x 66.67). T02: 7 bought for 10.00,
  // 0.5 left: 0.714285.. -> 0.71429 -> 0.71; 1.005 bought for 2.01, all left.
  const Product products[] = {{"A00001", "T01", 3, 100, 1}, {"B00001", "T01", 3, 100, 1},
                              {"C00001", "T01", 3, 100, 1}, {"D00001", "T02", 7, 10, 6.5},
                              {"E00001", "T02", 1.005, 2.01, 0}};
  for (const Product& p : products) {
    add("prd", {{"code", Value(p.code)}, {"name", Value(p.code)}, {"f_mstcat", Value(p.category)}});
    add("tpurl", {{"f_mprd", Value(p.code)}, {"f_mpack", Value("000000")}, {"f_mbook", Value("P01")},
                  {"date", Value("20240410")}, {"qty", Value(p.boughtQty)}, {"amt", Value(p.boughtAmt)}});
    if (p.soldQty != 0)
      add("twsll", {{"f_mprd", Value(p.code)}, {"f_mpack", Value("000000")}, {"f_mbook", Value("S01")},
                    {"date", Value("20240420")}, {"qty", Value(p.soldQty)}, {"amt", Value(1)}});
  }
  const std::map<std::string, Amount> values = closingStockAmounts(session, "20240630");
  EXPECT_EQ(values.at("T01"), Amount::rupees(200));
  EXPECT_EQ(values.at("T02"), Amount::fromPaise(272));  // 0.71429 + 2.01
}

TEST(TrialStartDate, TheLastBuildsDateElseTheYearsEndOrTodayWhicheverIsEarlier) {
  struct Case {
    const char* name;
    const char* stored;
    const char* yearEnd;
    const char* today;
    const char* want;
  };
  const Case cases[] = {
      {"the last build's date", "20240601", "20250331", "20241227", "20240601"},
      {"no build yet, the year still running", "", "20250331", "20241227", "20241227"},
      {"no build yet, the year over", "", "20240331", "20241227", "20240331"},
      {"blanks around a stored date", " 20240601 ", "20250331", "20241227", "20240601"},
  };
  for (const Case& c : cases) EXPECT_EQ(trialStartDate(c.stored, c.yearEnd, c.today), c.want) << c.name;
}

TEST_F(TrialBuildTest, DateOmittedIsTheStoredTrialBalanceDate) {
  schedule("A01");
  account("A00001", "A01");
  ledger("A00001", "20240501", 10);
  ledger("A00001", "20240701", 10);
  setTrialBalanceDate(session, "20240601");
  EXPECT_EQ(trialBalanceDate(session), "20240601");
  EXPECT_EQ(trialbld(session, false).asOn, "20240601");
  EXPECT_DOUBLE_EQ(clbal("A00001"), 10);
}

// Two seats: while one seat's build holds the masters, another seat's build
// waits and writes nothing; it then stores a whole build of its own.
TEST_F(TrialBuildTest, BuildWaitsWhileAnotherSeatsBuildHoldsTheMasters) {
  schedule("A01");
  account("A00001", "A01");
  ledger("A00001", "20240501", 10);
  table("mas").flush();

  ScriptedUi otherUi;
  Session other(otherUi);
  orv::testing::TestCompany::openYear(other, company.dir, company.dataFolder);
  auto holder = std::make_unique<TableLock>(other, companyTable(other, "mas"));
  ASSERT_TRUE(holder->took());

  int waits = 0;
  ui.onWait = [&](const std::string&) {
    ++waits;
    // Nothing of this build is stored while the other seat holds the lock.
    EXPECT_DOUBLE_EQ(clbal("A00001"), 0);
    if (waits == 2) holder.reset();
  };
  trialbld(session, false, "20250331");
  EXPECT_EQ(waits, 2);
  EXPECT_DOUBLE_EQ(clbal("A00001"), 10);
  other.workspace().closeAll();
}

}  // namespace
}  // namespace orv::programs::accounts::testing
