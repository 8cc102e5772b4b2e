// The ledger summary: the period rows, the opening and the totals of the
// statement's edge cases, and its workbook (golden monthly and daily, the
// print titles, the closing texts, the refusal with nothing to show).
#include "programs/accounts/ledger_summary.h"

#include "accounts_fixture.h"
#include "golden.h"

namespace orv::programs::accounts::testing {
namespace {

// Checks ledgerSummary, which groups an account's rows by month or day between an opening and a
// closing, and ledgerSummaryPrint, which puts the same figures into a workbook. Debits are
// negative in the ledger and in balances, but a period's debits are given as positive sums. The
// accounts cover rows inside the period, before it and after it, an opening alone, and no data at
// all. The print tests find their account through accountOf(), which reads the list again on each
// call, and then read workbook rows by number.
class LedgerSummaryTest : public AccountsCompany {
 protected:
  void SetUp() override {
    AccountsCompany::SetUp();
    globals().compname = "TEST TRADERS";
    globals().compadd1 = " 12 MAIN ROAD ";
    globals().compadd2 = "CAMP";
    globals().compcity = "PUNE";
    add("mas", {{"code", Value("A00001")}, {"name", Value("ANAND MOBILE")}, {"pfx", Value("M/S")},
                {"f_msch", Value("B05")}, {"add1", Value("MG ROAD")}, {"city", Value("NASIK")}});
    account("B00001", "A01", 250, "BANK LOAN");     // an opening and no rows
    account("C00001", "", 0, "CARRIAGE");           // nothing at all
    account("D00001", "D01", -1000, "DISCOUNT");    // rows before the period
    account("C01BBB", "B01", 0, "CASH BOOK");       // never listed
    ledger("A00001", "20240405", -600, "S01000001", "000000", "BILL 1");
    ledger("A00001", "20240420", 1000, "C01000001", "000001", "CASH");  // another branch counts
    ledger("A00001", "20240510", -400, "S01000002", "000000", "BILL 2");
    ledger("A00001", "20240615", -100, "S01000003", "000000", "BILL 3");
    ledger("A00001", "20240615", -20, "S01000004", "000000", "BILL 4");
    ledger("A00001", "20240620", -50, "S01000005", "000000", "BILL 5");
    ledger("D00001", "20240301", 999, "J01000001", "000000", "BEFORE");
    ledger("D00001", "20240410", -1, "J01000002", "000000", "IN");
    ledger("D00001", "20250410", -7, "J01000003", "000000", "AFTER");
    ui.calls.clear();
  }
  SummaryAccount accountOf(const std::string& code) {
    for (const SummaryAccount& a : ledgerSummaryAccounts(session))
      if (a.code == code) return a;
    // An unknown code ends the test here instead of going on with an empty account.
    throw std::runtime_error("no account " + code);
  }
};

Amount rs(std::int64_t rupees) { return Amount::rupees(rupees); }

// One call of ledgerSummary and what it must return. `opening`, `closing` and each period's
// balance carry a sign; `total` is the common sum of both columns once the closing balance is put
// on the lighter side.
struct SummaryCase {
  const char* name;
  const char* account;
  const char* from;
  const char* to;
  bool daily;
  Amount opening;
  std::vector<SummaryPeriod> periods;
  Amount closing, total;
};

// In the second case the debits are 600 + 400 + 120 = 1120 against credits of 1000, so a closing
// of -120 evens both sides at 1120. The row of 20 June lies after To and is left out. In the daily
// case the opening of 400 joins the credits, and the debits 400 + 120 + 50 make the total 570.
// With From after To there are no periods, and the closing equals the opening.
TEST_F(LedgerSummaryTest, PeriodsOpeningClosingAndTotals) {
  const std::vector<SummaryCase> cases = {
      {"debit 600 and credit 1000 in a month", "A00001", "20240401", "20240430", false, Amount(),
       {{"Apr 2024", rs(600), rs(1000), rs(400)}}, rs(400), rs(1000)},
      {"To within a month sums the month up to To", "A00001", "20240401", "20240617", false, Amount(),
       {{"Apr 2024", rs(600), rs(1000), rs(400)}, {"May 2024", rs(400), Amount(), Amount()},
        {"Jun 2024", rs(120), Amount(), rs(-120)}},
       rs(-120), rs(1120)},
      {"daily groups by date", "A00001", "20240501", "20240630", true, rs(400),
       {{"10/05/2024", rs(400), Amount(), Amount()}, {"15/06/2024", rs(120), Amount(), rs(-120)},
        {"20/06/2024", rs(50), Amount(), rs(-170)}},
       rs(-170), rs(570)},
      {"an opening without rows", "B00001", "20240401", "20250331", false, rs(250), {}, rs(250), rs(250)},
      {"rows before From are in the opening, after To nowhere", "D00001", "20240401", "20250331", false, rs(-1),
       {{"Apr 2024", rs(1), Amount(), rs(-2)}}, rs(-2), rs(2)},
      {"From after To: the opening holds every row before From", "A00001", "20240601", "20240401", false,
       rs(0), {}, Amount(), Amount()},
      {"From after To with an opening", "A00001", "20240701", "20240401", false, rs(-170), {}, rs(-170), rs(170)},
  };
  for (const SummaryCase& c : cases) {
    SCOPED_TRACE(c.name);
    const LedgerSummary s = ledgerSummary(session, c.account, c.from, c.to, c.daily);
    EXPECT_EQ(s.opening, c.opening);
    // The loop below indexes both lists by the expected count, so a different size has to stop the
    // test first.
    ASSERT_EQ(s.periods.size(), c.periods.size());
    for (std::size_t i = 0; i < c.periods.size(); ++i) {
      EXPECT_EQ(s.periods[i].period, c.periods[i].period);
      EXPECT_EQ(s.periods[i].debits, c.periods[i].debits) << c.periods[i].period;
      EXPECT_EQ(s.periods[i].credits, c.periods[i].credits) << c.periods[i].period;
      EXPECT_EQ(s.periods[i].balance, c.periods[i].balance) << c.periods[i].period;
    }
    EXPECT_EQ(s.closing, c.closing);
    EXPECT_EQ(s.total, c.total);
  }
}

TEST_F(LedgerSummaryTest, ListLeavesOutBookAccountsAndOrdersByName) {
  std::vector<std::string> names;
  for (const SummaryAccount& a : ledgerSummaryAccounts(session)) names.push_back(a.name);
  EXPECT_EQ(names, (std::vector<std::string>{"ANAND MOBILE", "BANK LOAN", "CARRIAGE", "DISCOUNT"}));
}

// The titles fill rows 1 to 7, the account line is row 8 and the first month row 9. No opening row
// comes between them because the opening is zero.
TEST_F(LedgerSummaryTest, MonthlyWorkbook) {
  report::xmlobj x(session, globals());
  ASSERT_TRUE(ledgerSummaryPrint(session, x, accountOf("A00001"), "20240401", "20240617", false));
  EXPECT_EQ(x.workbook().setup.printTitles, "R1:R7");
  EXPECT_EQ(rowTexts(x, 7)[7], "BALANCE");
  EXPECT_EQ(rowTexts(x, 8)[0], "M/S ANAND MOBILE,  MG ROAD, NASIK");
  EXPECT_EQ(rowTexts(x, 9), (std::vector<std::string>{"Apr 2024", "", "", "", "", "600.0000", "1000.0000",
                                                      "400.0000", "Cr"}));
  // April ends at 400 credit and May debits 400, so the balance is zero: it prints as "Nil" and
  // the Dr/Cr cell stays empty.
  EXPECT_EQ(rowTexts(x, 10), (std::vector<std::string>{"May 2024", "", "", "", "", "400.0000", "", "Nil", ""}));
  expectGolden(workbookText(x), "ledger_summary_monthly.xml");
}

// A single space counts as blank just like an empty text. Both address rows drop out of the
// heading, so the titles and the frozen rows end at 5 instead of 7.
TEST_F(LedgerSummaryTest, DailyWorkbookWithABlankAddressEndsItsTitlesAtTheHeadings) {
  globals().compadd1 = "";
  globals().compadd2 = " ";
  globals().compcity = "";
  report::xmlobj x(session, globals());
  ASSERT_TRUE(ledgerSummaryPrint(session, x, accountOf("D00001"), "20240401", "20250331", true));
  EXPECT_EQ(x.workbook().setup.printTitles, "R1:R5");
  EXPECT_EQ(x.workbook().setup.splitHorizontal, 5);
  EXPECT_EQ(rowTexts(x, 5)[0], "DATE");
  // DISCOUNT has neither prefix nor address, so the account line is the bare name without commas.
  EXPECT_EQ(rowTexts(x, 6)[0], "DISCOUNT");
  // The opening row, then the day, the closing row and the totals.
  EXPECT_EQ(rowTexts(x, 7), (std::vector<std::string>{"01/04/2024", "To", "OPENING BALANCE B/F", "", "", "1.0000",
                                                      "", "1.0000", "Dr"}));
  // The opening of 1 and the day's 1 make a debit balance of 2, which stands under the credit
  // amounts so that both totals come to 2. The text follows from the account's schedule, D01.
  EXPECT_EQ(rowTexts(x, 9), (std::vector<std::string>{"", "", " BALANCE Tr. TO P&L A/c ", "", "", "", "2.0000",
                                                      "2.0000", "Dr"}));
  EXPECT_EQ(rowTexts(x, 10), (std::vector<std::string>{"", "", "", "", "", "2.0000", "2.0000"}));
  expectGolden(workbookText(x), "ledger_summary_daily.xml");
}

// April has 600 debit and 1000 credit. The credit balance of 400 is entered on the debit side, and
// 600 + 400 matches the 1000 in the totals row.
TEST_F(LedgerSummaryTest, CreditClosingStandsUnderDrAmountAndTotalsMatch) {
  report::xmlobj x(session, globals());
  ASSERT_TRUE(ledgerSummaryPrint(session, x, accountOf("A00001"), "20240401", "20240430", false));
  EXPECT_EQ(rowTexts(x, 10), (std::vector<std::string>{"", "", " CLOSING BALANCE C/F ", "", "", "400.0000", "",
                                                       "400.0000", "Cr"}));
  EXPECT_EQ(rowTexts(x, 11), (std::vector<std::string>{"", "", "", "", "", "1000.0000", "1000.0000"}));
}

// A and B carry the balance forward, D sends it to P&L, and both C and an empty schedule go to
// trading.
TEST_F(LedgerSummaryTest, ClosingTextByScheduleLetter) {
  const struct {
    const char* schedule;
    const char* text;
  } cases[] = {{"A01", " CLOSING BALANCE C/F "}, {"B02", " CLOSING BALANCE C/F "},
               {"D01", " BALANCE Tr. TO P&L A/c "}, {"C01", " BALANCE Tr. TO TRADING A/c "},
               {"", " BALANCE Tr. TO TRADING A/c "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.schedule);
    SummaryAccount a = accountOf("B00001");
    // Changes the copy and not the master row, so the text has to come from the account handed to
    // the print.
    a.schedule = c.schedule;
    report::xmlobj x(session, globals());
    ASSERT_TRUE(ledgerSummaryPrint(session, x, a, "20240401", "20250331", false));
    // Account line, opening row, closing row.
    EXPECT_EQ(rowTexts(x, 10).at(2), c.text);
  }
}

// An opening of zero and no period rows are refused together: the message appears, false is
// returned and no cell is written, not even the heading.
TEST_F(LedgerSummaryTest, NothingToShowSaysSoAndWritesNoWorkbook) {
  report::xmlobj x(session, globals());
  EXPECT_FALSE(ledgerSummaryPrint(session, x, accountOf("C00001"), "20240401", "20250331", false));
  ASSERT_EQ(ui.callsOf(ScriptedUi::Kind::Message).size(), 1u);
  EXPECT_EQ(ui.calls[0].text, "No Transaction Found");
  EXPECT_EQ(ui.calls[0].title, "ORV:Error");
  EXPECT_TRUE(x.workbook().cells.empty());
  // An opening that rows before From cancel, and no row in the period.
  ui.calls.clear();
  // 600 debit, 1000 credit and 400 debit before 1 June come to an opening of zero, and From after
  // To leaves no period. An account that has rows is therefore refused as well.
  EXPECT_FALSE(ledgerSummaryPrint(session, x, accountOf("A00001"), "20240601", "20240401", false));
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Message).size(), 1u);
}

// Adds one row a day for 28 days of July, August and September. Grouped by day, these 84 rows and
// the 5 days from SetUp make a workbook long enough to need page breaks.
TEST_F(LedgerSummaryTest, AccountLineRepeatsAtTheTopOfEveryPage) {
  for (int d = 1; d <= 28; ++d)
    for (int m = 1; m <= 3; ++m) {
      char date[16];
      std::snprintf(date, sizeof date, "2024%02d%02d", m + 6, d);
      ledger("A00001", date, -1, "J01000099");
    }
  report::xmlobj x(session, globals());
  // Has to be set before the print, which lays out the pages as it writes the rows.
  x.addpgbreak = true;
  ASSERT_TRUE(ledgerSummaryPrint(session, x, accountOf("A00001"), "20240401", "20250331", true));
  const std::vector<long> breaks = x.finishedWorkbook().rowBreaks;
  // Without this check the loop below would pass with no breaks at all.
  ASSERT_FALSE(breaks.empty());
  // A break is numbered by the last row of its page, so b + 1 is the first row of the next one.
  for (long b : breaks) EXPECT_EQ(rowTexts(x, b + 1).at(0), "M/S ANAND MOBILE,  MG ROAD, NASIK") << b;
}

}  // namespace
}  // namespace orv::programs::accounts::testing
