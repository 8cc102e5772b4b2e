// The trial balance prints: golden workbooks of the styles, and the rules
// that make both columns add up to their total.
#include "programs/accounts/tbal_print.h"

#include "accounts_fixture.h"
#include "golden.h"
#include "programs/accounts/trialbld.h"

namespace orv::programs::accounts::testing {
namespace {

// Builds a small company whose trial balance comes out exactly equal, then prints it in the
// different styles and checks the sheets cell by cell and against golden files. SetUp enters
// schedules, accounts and ledger rows first and runs the build last, because the prints read the
// closing balances the build stores. Credits are positive and debits negative. A test that adds to
// or clears the masters afterwards therefore changes the print without a new build.
class TrialPrintTest : public AccountsCompany {
 protected:
  void SetUp() override {
    AccountsCompany::SetUp();
    globals().compname = "TEST TRADERS";
    globals().compadd1 = "12 MAIN ROAD";
    globals().compcity = "PUNE";
    // Only A01 names an alternate. K00001 has a debit of 120 under it and so moves to B02, while
    // R00001 stays with its credit of 499.50.
    schedule("A01", "B02", 0, "SUNDRY CREDITORS");
    schedule("A02", "", 0, "CAPITAL");
    schedule("B01", "", 0, "CASH AND BANK");
    schedule("B02", "", 0, "SUNDRY DEBTORS");
    schedule("D01", "", 2, "INCOME");
    add("mas", {{"code", Value("R00001")}, {"name", Value("RAM TRADERS")}, {"f_msch", Value("A01")},
                {"city", Value("NASIK")}, {"opbal", Value(500.0)}});
    add("mas", {{"code", Value("K00001")}, {"name", Value("KRISHNA STORES")}, {"f_msch", Value("A01")},
                {"city", Value("AKOLA")}, {"opbal", Value(-120.0)}, {"pfx", Value("M/S")}});  // moves to B02
    account("O00001", "A02", 1000, "OWNER CAPITAL");
    account("C01BBB", "B01", 0, "CASH BOOK");
    account("S00001", "D01", 0, "SALES");
    account("Z00001", "A02", 0, "NIL ACCOUNT");  // zero: never printed
    book("C01");
    // A book's receipts count as a debit, so C01BBB closes at -1380 and its own opbal plays no
    // part.
    cash("C01", "20240401", 1380);  // the cash book holds 1380 (debit)
    // The two half-rupee rows cancel. Credits are 499.50 + 1000 + 0.50 = 1500 and debits 120 +
    // 1380 = 1500, so no difference arises unless a test adds one.
    ledger("S00001", "20240501", 0.5);
    ledger("R00001", "20240501", -0.5);
    trialbld(session, false, "20250331");
  }
  // The sheet belongs to the caller, who can still read its rows and page setup after the text is
  // returned.
  std::string print(TrialPrintStyle style, bool cityWise, report::xmlobj& x) {
    trialBalancePrint(session, x, style, cityWise, "20250331");
    return workbookText(x);
  }
};

TEST_F(TrialPrintTest, ScheduleWiseListsSchedulesWithSubTotalsAndEqualGrandTotals) {
  report::xmlobj x(session, globals());
  expectGolden(print(TrialPrintStyle::ScheduleWise, false, x), "tbal_schedule_wise.xml");
  EXPECT_EQ(rowTexts(x, 5), (std::vector<std::string>{"TRIAL BALANCE AS ON 31/03/2025"}));
  // The account moved to its alternate schedule prints under it.
  bool underDebtors = false;
  // Rows 5 and 6 hold the title and the column headings, so the body starts at 7. lastaddrow is
  // one past the last row written.
  for (long row = 7; row < x.state().lastaddrow; ++row) {
    auto texts = rowTexts(x, row);
    // Looks only at the row directly below the heading, which is enough while B02 holds a single
    // account. The prefix is printed in front of the name.
    if (texts.size() > 1 && texts[0] == "SUNDRY DEBTORS") underDebtors = rowTexts(x, row + 1)[1] == "M/S KRISHNA STORES";
  }
  EXPECT_TRUE(underDebtors);
  auto total = rowTexts(x, x.state().lastaddrow - 1);
  EXPECT_EQ(total[1], "GRAND TOTAL");
  EXPECT_EQ(total[3], total[4]);
}

// The build's own figures are the ones it stored, so a print from them is
// the print of the stored figures at that moment.
TEST_F(TrialPrintTest, BuildsOwnFiguresAreTheOnesItStored) {
  ledger("Q00009", "20240601", 12.5);  // an account the build adds
  const TrialBuild built = trialbld(session, false, "20250331");
  // Balances are compared as whole paise, and the bars keep empty fields visible in a failure
  // message.
  auto rows = [](const std::vector<TrialAccount>& list) {
    std::vector<std::string> out;
    for (const TrialAccount& a : list)
      out.push_back(a.code + "|" + a.name + "|" + a.city + "|" + a.pfx + "|" + a.schedule + "|" + a.scheduleName + "|" +
                    std::to_string(a.balance.paise()));
    return out;
  };
  const std::vector<std::string> stored = rows(trialAccounts(session));
  EXPECT_EQ(rows(built.accounts), stored);
  // An added account takes its code as its name and has no city, prefix or schedule, hence the run
  // of bars before 1250 paise.
  EXPECT_EQ(stored.back(), "Q00009|Q00009|||||1250");
  // Five accounts with a balance plus the added one; Z00001 is zero and left out.
  EXPECT_EQ(stored.size(), 6u);
  report::xmlobj fromBuild(session, globals());
  trialBalancePrint(fromBuild, TrialPrintStyle::ScheduleWise, false, "20250331", built.accounts);
  report::xmlobj fromStored(session, globals());
  EXPECT_EQ(workbookText(fromBuild), print(TrialPrintStyle::ScheduleWise, false, fromStored));
}

TEST_F(TrialPrintTest, CreditsInExcessPutTheDifferenceUnderDebitAndOnTheRight) {
  // Written straight into clbal after the build, with no opposite entry: credits become 1575
  // against debits of 1500, which leaves 75 to show.
  add("mas", {{"code", Value("X00001")}, {"name", Value("SUSPENSE")}, {"clbal", Value(75.0)}});
  report::xmlobj single(session, globals());
  print(TrialPrintStyle::NameWise, false, single);
  // The difference stands just above the grand total. Cell 3 is the debit column and cell 4 the
  // credit column, so the smaller side is filled up to 1575.
  auto difference = rowTexts(single, single.state().lastaddrow - 2);
  EXPECT_EQ(difference, (std::vector<std::string>{"", "Difference In Trial Balance", "", "75.0000", ""}));
  auto total = rowTexts(single, single.state().lastaddrow - 1);
  EXPECT_EQ(total[3], total[4]);

  report::xmlobj twoSided(session, globals());
  expectGolden(print(TrialPrintStyle::DoubleColumn, false, twoSided), "tbal_double_column.xml");
  expectGolden(xlsxText(twoSided), "tbal_double_column.xlsx.xml");
  auto diff2 = rowTexts(twoSided, twoSided.state().lastaddrow - 2);
  // Stops the test here if the row is short, since the checks below index up to cell 6.
  ASSERT_EQ(diff2.size(), 7u);
  // The two-sided layout has credits in cells 0 to 2 and debits from cell 4 on, so a shortage of
  // debits appears on the right.
  EXPECT_EQ(diff2[4], "Difference In Trial Balance");
  EXPECT_EQ(diff2[6], "75.0000");
  auto total2 = rowTexts(twoSided, twoSided.state().lastaddrow - 1);
  EXPECT_EQ(total2[0], "TOTAL");
  EXPECT_EQ(total2[2], total2[6]);
}

TEST_F(TrialPrintTest, CityWiseChangesOnlyTheDoubleColumnLayout) {
  report::xmlobj plain(session, globals()), city(session, globals());
  // NameWise must give identical text with the flag on or off.
  EXPECT_EQ(print(TrialPrintStyle::NameWise, false, plain), print(TrialPrintStyle::NameWise, true, city));

  report::xmlobj cityDouble(session, globals());
  print(TrialPrintStyle::DoubleColumn, true, cityDouble);
  EXPECT_EQ(cityDouble.workbook().setup.orientation, "Landscape");
  // The empty fourth cell is the gap between the two sides.
  EXPECT_EQ(rowTexts(cityDouble, 6), (std::vector<std::string>{"ACCOUNT NAME ", "CITY", "AMOUNT", "", "ACCOUNT NAME ",
                                                               "CITY", "AMOUNT"}));
  EXPECT_EQ(rowTexts(cityDouble, 7)[1], "");        // O00001 has no city
  EXPECT_EQ(rowTexts(cityDouble, 8)[1], "NASIK");   // names in order on the credit side
}

TEST_F(TrialPrintTest, DoubleColumnScheduleWiseGroupsEachSideByScheduleName) {
  // Three schedules have credits (CAPITAL, INCOME, SUNDRY CREDITORS) and two have debits (CASH AND
  // BANK, SUNDRY DEBTORS), so both sides have more than one group.
  report::xmlobj x(session, globals());
  expectGolden(print(TrialPrintStyle::DoubleColumnScheduleWise, false, x), "tbal_double_schedule_wise.xml");
}

TEST_F(TrialPrintTest, PrintWithoutBalancesShowsHeadingsAndZeroTotals) {
  // Emptying the masters after the build leaves the print no account to list.
  clear("mas");
  report::xmlobj x(session, globals());
  print(TrialPrintStyle::ScheduleWise, false, x);
  // With no body rows the grand total moves up to row 7, the first row below the headings, and the
  // next free row is 8.
  EXPECT_EQ(x.state().lastaddrow, 8);
  EXPECT_EQ(rowTexts(x, 7)[1], "GRAND TOTAL");
}

}  // namespace
}  // namespace orv::programs::accounts::testing
