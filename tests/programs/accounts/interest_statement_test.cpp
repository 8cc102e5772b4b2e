// The interest statement: the worked example to the paisa and as a golden
// workbook, the days of every kind of line, the closing and interest lines,
// and what a View stores in the account master (only after its checks and
// only with the edit right).
#include "programs/accounts/interest_statement.h"

#include "accounts_fixture.h"
#include "golden.h"

namespace orv::programs::accounts::testing {
namespace {

// Runs interestStatement on a small company held in tables, checks its lines, days and rounded
// interest, and in some tests hands the result to interestPrint and reads the workbook rows back.
// Amounts below zero are debits, amounts above zero credits. SetUp stores a rate of 12.00 and 15
// credit days for P00001 while example() types 18 and 30, so the master row tells whether a run
// stored its input. Tests that need other balances clear mas and lgr first and add their own
// T00001.
class InterestTest : public AccountsCompany {
 protected:
  void SetUp() override {
    AccountsCompany::SetUp();
    clear("udata");
    rights(1);
    globals().compname = "TEST TRADERS";
    globals().compadd1 = "12 MAIN ROAD";
    globals().compadd2 = "";
    globals().compcity = "PUNE";
    // Credit days come off a debtor's debits and a creditor's credits, so these two schedule lists
    // decide how long a line bears interest. B05 makes P00001 a debtor.
    globals().debsch = ",B05";
    globals().crdsch = ",A05,A06";
    add("mas", {{"code", Value("P00001")}, {"name", Value("ANAND MOBILE CENTRE")}, {"city", Value("NASIK")},
                {"f_msch", Value("B05")}, {"opbal", Value("-600.00")}, {"intrate", Value("12.00")},
                {"crday", Value("15")}});
    ledger("P00001", "20240115", -300, "S01000001", "000000", "BILL NO. 1");
    ledger("P00001", "20240301", 700, "C01000001", "000002", "CASH RECEIVED");  // another branch counts
    // Five days past the end date of example(): if it counted, the debit total would be 1899 and
    // not 900.
    ledger("P00001", "20240405", -999, "S01000002", "000000", "AFTER THE RANGE");
    account("E00001", "", 0, "EMPTY ACCOUNT");
    // Drops whatever the setup itself recorded, so the message counts in the tests start at zero.
    ui.calls.clear();
  }
  // Deletes the intcalc rows before adding one, so a test can change the level between runs
  // without leaving two. In the cases below levels 1 and 4 may store, while level 5 may only view.
  void rights(int level) {
    engine::Table& u = table("udata");
    for (u.goTop(); !u.eof(); u.skip())
      if (u.trimmed("fcd") == "intcalc") u.deleteRecord();
    add("udata", {{"ucode", Value(globals().usercd)}, {"fcd", Value("intcalc")}, {"lv", Value(level)}});
  }
  InterestInput example() {
    InterestInput in;
    in.account = "P00001";
    in.from = "20230401";
    in.to = "20240331";
    in.rate = Decimal::whole(18);
    in.creditDays = 30;
    return in;
  }
  std::string stored(const char* field) { return trim(rowOf("mas", "P00001").text(field)); }
};

// Expected interest is given in whole paise, 108.30 as 10830, so the comparison involves no
// fractions.
Amount paise(std::int64_t p) { return Amount::fromPaise(p); }

TEST_F(InterestTest, WorkedExampleToThePaisa) {
  const InterestResult r = interestStatement(session, example());
  ASSERT_EQ(r.fault, InterestFault::None);
  const InterestStatement& s = r.statement;
  // Stops the test on a wrong count, because the lines are indexed below. The three are the
  // opening and the rows of 15 January and 1 March.
  ASSERT_EQ(s.lines.size(), 3u);
  EXPECT_TRUE(s.lines[0].opening);
  // Both end dates count: 365 days from 1 April 2023 to 31 March 2024, plus one. 600 x 0.18 x 366
  // / 365 = 108.2959, shown as 108.30.
  EXPECT_EQ(s.lines[0].days, 366);
  EXPECT_EQ(s.shown(s.lines[0].interest), paise(10830));
  // 76 days to 31 March, one more because the end year is a leap year, less 30 credit days. 300 x
  // 0.18 x 47 / 365 = 6.9534.
  EXPECT_EQ(s.lines[1].days, 47);
  EXPECT_EQ(s.shown(s.lines[1].interest), paise(695));
  // A debtor's credit keeps its full days: 30 to the end date plus the one of the leap year. 700 x
  // 0.18 x 31 / 365 = 10.7014.
  EXPECT_EQ(s.lines[2].days, 31);
  EXPECT_EQ(s.shown(s.lines[2].interest), paise(1070));
  EXPECT_EQ(s.creditTotal, Amount::rupees(700));
  EXPECT_EQ(s.debitTotal, Amount::rupees(900));
  EXPECT_EQ(s.shown(s.creditInterest), paise(1070));
  EXPECT_EQ(s.shown(s.debitInterest), paise(11525));
  EXPECT_FALSE(s.payable());
  // Full precision: the net is not the difference of the rounded totals
  // by accident: 10.7014 - 115.2493 = -104.5479.
  EXPECT_EQ(s.shown(s.net()), paise(-10455));
  // One day's interest on 900, the larger total, is 0.4438 and shown as 0.44. The net of 104.5479
  // is divided by the unrounded figure; dividing by 0.44 would give 237.61 days.
  EXPECT_EQ(s.average, "A.Days 235.56 P.Day Int.0.44");
}

// In the statement rows, columns 3 and 4 hold the credit and debit amounts, column 5 the days, and
// columns 6 and 7 the credit and debit interest. Amounts appear rounded to the paisa but with four
// decimals.
TEST_F(InterestTest, WorkedExampleWorkbook) {
  const InterestInput in = example();
  const InterestResult r = interestStatement(session, in);
  report::xmlobj x(session, globals());
  interestPrint(x, in, r.statement);
  EXPECT_EQ(rowTexts(x, 5)[0], " STATEMENT FOR INTEREST @18.00% P.A. Credit Days :     30.00");
  EXPECT_EQ(rowTexts(x, 6)[0], "ANAND MOBILE CENTRE, NASIK     FROM 01/04/2023 UPTO 31/03/2024");
  EXPECT_EQ(rowTexts(x, 7)[6], "DR.INTEREST");
  EXPECT_EQ(x.workbook().setup.printTitles, "R1:R7");
  EXPECT_EQ(rowTexts(x, 8), (std::vector<std::string>{"01/04/2023", "Opening Balance", "", "600.0000", "366.0000",
                                                      "", "108.3000"}));
  EXPECT_EQ(rowTexts(x, 9), (std::vector<std::string>{"15/01/2024", "BILL NO. 1", "", "300.0000", "47.0000", "",
                                                      "6.9500"}));
  EXPECT_EQ(rowTexts(x, 10), (std::vector<std::string>{"01/03/2024", "CASH RECEIVED", "700.0000", "", "31.0000",
                                                       "10.7000", ""}));
  EXPECT_EQ(rowTexts(x, 11), (std::vector<std::string>{"T O T A L", "", "700.0000", "900.0000", "", "10.7000",
                                                       "115.2500"}));
  // The balance stands on the lighter side: 900 - 700 = 200 debit goes under the credit amounts
  // and brings that column up to 900.
  EXPECT_EQ(rowTexts(x, 12).at(2), "    200.00 Dr");
  EXPECT_EQ(rowTexts(x, 13).at(1), "Closing Balance    ");
  EXPECT_EQ(rowTexts(x, 13).at(2), "200.0000");
  EXPECT_EQ(rowTexts(x, 14).at(1), "Interest Receivable");
  EXPECT_EQ(rowTexts(x, 14).at(2), "104.5500");
  EXPECT_EQ(rowTexts(x, 15).at(1), "Total");
  // Closing balance plus the rounded interest: 200.00 + 104.55.
  EXPECT_EQ(rowTexts(x, 15).at(2), "304.5500");
  EXPECT_EQ(rowTexts(x, 16).at(1), "A.Days 235.56 P.Day Int.0.44");
  expectGolden(workbookText(x), "interest_statement.xml");
}

// One ledger row against an opening of -100, in a range from 1 April of the year of `to` up to
// `to`. The last two fields are the days expected for the row and for the opening.
struct DayCase {
  const char* name;
  const char* schedule;
  const char* to;
  const char* date;  // the one ledger row
  double amt;
  int creditDays;
  // True takes the credit days off the lines of the trade side; false, "option 2" in the case
  // names, leaves the lines their full days.
  bool option1;
  // Works apart from option1: the opening drops from 91 to 61 days with either setting of it.
  bool lessInOpening;
  long rowDays;
  long openingDays;
};

// A row's days run from its date to the end date, less the credit days where they apply, but not
// below 0. With an end year of 2024 or 2100 one day is added after that: 20 to 30 June with 30
// credit days gives 0 in 2023 and 1 in 2024. The opening counts both end dates whatever the year,
// so 1 April to 30 June is 91.
TEST_F(InterestTest, DaysOfEveryKindOfLine) {
  const std::vector<DayCase> cases = {
      {"a row on the end date", "B05", "20230630", "20230630", -100, 0, true, false, 0, 91},
      {"a row on the end date, leap", "B05", "20240630", "20240630", -100, 0, true, false, 1, 91},
      {"credit days longer than the days", "B05", "20230630", "20230620", -100, 30, true, false, 0, 91},
      {"credit days longer than the days, leap", "B05", "20240630", "20240620", -100, 30, true, false, 1, 91},
      {"end year 2023", "", "20230630", "20230501", -100, 0, true, false, 60, 91},
      {"end year 2024", "", "20240630", "20240501", -100, 0, true, false, 61, 91},
      {"end year 2100 counts as leap", "", "21000630", "21000501", -100, 0, true, false, 61, 91},
      {"a debtor's debit loses the credit days", "B05", "20230630", "20230501", -100, 30, true, false, 30, 91},
      {"a debtor's credit runs its full days", "B05", "20230630", "20230501", 100, 30, true, false, 60, 91},
      {"a creditor's credit loses the credit days", "A06", "20230630", "20230501", 100, 30, true, false, 30, 91},
      {"a creditor's debit runs its full days", "A06", "20230630", "20230501", -100, 30, true, false, 60, 91},
      {"option 2 gives full days", "B05", "20230630", "20230501", -100, 30, false, false, 60, 91},
      {"neither trade schedule: full days", "B01", "20230630", "20230501", -100, 30, true, false, 60, 91},
      {"credit days in the opening", "B05", "20230630", "20230501", -100, 30, true, true, 30, 61},
      {"credit days in the opening, option 2", "B05", "20230630", "20230501", -100, 30, false, true, 60, 61},
  };
  for (const DayCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share the code T00001, so rows left by the round before would add to this one's
    // opening and lines.
    clear("mas");
    clear("lgr");
    // Half of the opening comes from the master and half from the March row below; the first line
    // must show their sum, -100.
    account("T00001", c.schedule, -50);
    const std::string from = std::string(c.to).substr(0, 4) + "0401";
    ledger("T00001", from.substr(0, 4) + "0301", -50);  // before the range: in the opening
    ledger("T00001", c.date, c.amt);
    InterestInput in;
    in.account = "T00001";
    in.from = from;
    in.to = c.to;
    in.rate = Decimal::whole(10);
    in.creditDays = c.creditDays;
    in.creditDaysOnLines = c.option1;
    in.lessCreditDaysInOpening = c.lessInOpening;
    const InterestResult r = interestStatement(session, in);
    ASSERT_EQ(r.fault, InterestFault::None);
    ASSERT_EQ(r.statement.lines.size(), 2u);
    EXPECT_EQ(r.statement.lines[0].amount, Amount::rupees(-100));
    EXPECT_EQ(r.statement.lines[0].days, c.openingDays);
    EXPECT_EQ(r.statement.lines[1].days, c.rowDays);
    // 100 at 10 % for the row's days of 365, to the paisa: days x 1000 / 365.
    EXPECT_EQ(r.statement.shown(r.statement.lines[1].interest), Amount::fromPaise((c.rowDays * 2000 + 365) / 730));
  }
}

// B01 is in neither trade schedule, so the debit and the credit of the same date run the same days
// and their interests cancel. Under B05 the debit would lose 30 days and a net would remain.
TEST_F(InterestTest, EqualTotalsLeaveTheClosingCellsEmpty) {
  clear("mas");
  clear("lgr");
  account("T00001", "B01", 0, "EVEN");
  ledger("T00001", "20230501", -500);
  ledger("T00001", "20230501", 500);
  InterestInput in = example();
  in.account = "T00001";
  const InterestResult r = interestStatement(session, in);
  ASSERT_EQ(r.fault, InterestFault::None);
  EXPECT_EQ(r.statement.lines.size(), 2u);  // no opening line for a zero opening
  report::xmlobj x(session, globals());
  interestPrint(x, in, r.statement);
  // Lines 8 and 9, the total at 10, the closing footer at 11.
  EXPECT_EQ(rowTexts(x, 11).at(0), "Closing Balance");
  // at() throws on a shorter row, so an empty text here also proves that the row has cells up to
  // this column.
  EXPECT_EQ(rowTexts(x, 11).at(2), "");
  EXPECT_EQ(rowTexts(x, 11).at(3), "");
  EXPECT_EQ(rowTexts(x, 13).at(1), "Interest Receivable");
  EXPECT_EQ(rowTexts(x, 13).at(2), "");
  // 500 x 0.18 / 365 = 0.2466 a day, while a net of 0 makes the average 0 days.
  EXPECT_EQ(rowTexts(x, 15).at(1), "A.Days 0.00 P.Day Int.0.25");
}

TEST_F(InterestTest, CreditBalanceStandsUnderDrAmountAndInterestIsPayable) {
  clear("mas");
  clear("lgr");
  account("T00001", "A06", 1000, "SUPPLIER");
  InterestInput in = example();
  in.account = "T00001";
  in.rate = Decimal::parse("0").value();
  const InterestResult r = interestStatement(session, in);
  ASSERT_EQ(r.fault, InterestFault::None);
  report::xmlobj x(session, globals());
  interestPrint(x, in, r.statement);
  EXPECT_EQ(rowTexts(x, 10).at(0), "Closing Balance");
  EXPECT_EQ(rowTexts(x, 10).at(2), "");
  EXPECT_EQ(rowTexts(x, 10).at(3), "   1000.00 Cr");
  EXPECT_EQ(rowTexts(x, 12).at(1), "Interest Receivable");  // no interest at a rate of 0
  EXPECT_TRUE(r.statement.average.empty());                   // no interest per day: no average line
  // lastaddrow is the next free row: the block ends with its total in row 13, and an average line
  // would have moved this to 15.
  EXPECT_EQ(x.state().lastaddrow, 14);

  in.rate = Decimal::whole(10);
  const InterestResult paid = interestStatement(session, in);
  EXPECT_TRUE(paid.statement.payable());
  EXPECT_EQ(paid.statement.shown(paid.statement.net()), Amount::fromPaise(10027));  // 1000 x 10 % x 366/365
  // The balance stays the same over the whole range, so the average equals its full 366 days:
  // 100.274 / 0.27397.
  EXPECT_EQ(paid.statement.average, "A.Days 366.00 P.Day Int.0.27");
}

TEST_F(InterestTest, ViewStoresRateAndCreditDaysOnlyAfterItsChecksAndWithTheEditRight) {
  const struct {
    const char* name;
    int level;
    std::string from;
    std::string account;
    InterestFault fault;
    bool stored;
    // Null where no message may appear; a run without an account is refused silently.
    const char* message;
  } cases[] = {
      {"edit right: stored", 1, "20230401", "P00001", InterestFault::None, true, nullptr},
      {"edit level 4: stored", 4, "20230401", "P00001", InterestFault::None, true, nullptr},
      {"view only: the typed values, nothing stored", 5, "20230401", "P00001", InterestFault::None, false, nullptr},
      {"start after end: nothing stored", 1, "20240401", "P00001", InterestFault::StartAfterEnd, false,
       "Starting Date is Greater than upto Date "},
      {"no transaction: nothing stored", 1, "20230401", "E00001", InterestFault::NoTransaction, false,
       "No transaction found"},
      {"no account chosen", 1, "20230401", "", InterestFault::NoAccount, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases that store leave 18.00 and 30 in the master, which would make a later case look
    // stored. The reset also gives E00001 the values that the checks below expect.
    engine::Table& m = table("mas");
    for (m.goTop(); !m.eof(); m.skip())
      m.replace({{"intrate", Value("12.00")}, {"crday", Value("15")}});
    rights(c.level);
    ui.calls.clear();
    InterestInput in = example();
    in.from = c.from;
    in.account = c.account;
    const InterestResult r = interestStatement(session, in);
    EXPECT_EQ(r.fault, c.fault);
    EXPECT_EQ(r.stored, c.stored);
    // Without a chosen account there is no row of its own to look at, so E00001 stands in to show
    // that the master was left alone.
    const std::string code = c.account.empty() ? "E00001" : c.account;
    EXPECT_EQ(trim(rowOf("mas", code).text("intrate")), c.stored ? "18.00" : "12.00");
    EXPECT_EQ(trim(rowOf("mas", code).text("crday")), c.stored ? "30" : "15");
    const auto messages = ui.callsOf(ScriptedUi::Kind::Message);
    ASSERT_EQ(messages.size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(messages[0].text, c.message);
      EXPECT_EQ(messages[0].title, "ORV:error");
    }
    // 108.30 needs the typed 18 %; the stored 12 % would give 72.20. A user who may only view
    // therefore still gets figures from his own input.
    if (c.fault == InterestFault::None) { EXPECT_EQ(r.statement.shown(r.statement.lines[0].interest), paise(10830)); }
  }
}

// Each case breaks one limit of an otherwise valid input. SetUp gave the edit right, so an
// unchanged 12.00 comes from the refusal and not from a lack of rights.
TEST_F(InterestTest, OutOfRangeInputIsRefusedAndNothingStored) {
  const struct {
    const char* name;
    const char* rate;
    int creditDays, daysInYear;
  } cases[] = {{"rate 100", "100", 30, 365},   {"negative rate", "-1", 30, 365}, {"three decimals", "1.005", 30, 365},
               {"credit days 100", "18", 100, 365}, {"days in year 0", "18", 30, 0}, {"days in year 1000", "18", 30, 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InterestInput in = example();
    in.rate = Decimal::parse(c.rate).value();
    in.creditDays = c.creditDays;
    in.daysInYear = c.daysInYear;
    EXPECT_EQ(interestStatement(session, in).fault, InterestFault::BadInput);
    EXPECT_EQ(stored("intrate"), "12.00");
  }
  // The highest accepted values, all at once; the cases above refuse a rate of 100, 100 credit
  // days and 1000 days in the year.
  InterestInput top = example();
  top.rate = Decimal::parse("99.99").value();
  top.creditDays = 99;
  top.daysInYear = 999;
  EXPECT_EQ(interestStatement(session, top).fault, InterestFault::None);
  EXPECT_EQ(stored("intrate"), "99.99");
  EXPECT_EQ(stored("crday"), "99");
}

}  // namespace
}  // namespace orv::programs::accounts::testing
