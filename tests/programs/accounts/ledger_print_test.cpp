// The account ledger print: golden workbooks of both layouts, and the runs
// over a list (skipped accounts, ticked accounts, new pages, page numbers).
#include "programs/accounts/ledger_print.h"

#include "accounts_fixture.h"
#include "golden.h"

namespace orv::programs::accounts::testing {
namespace {

// Runs ledgerPrint over a list of four accounts and checks its result, the messages shown and the
// workbook, by rows or against golden files. SetUp takes the list after adding the accounts, and
// the tests select by position in name order: 0 ANAND & SONS, 1 BONUS PAID, 2 CARRIAGE, 3 DEEPAK
// AGENCIES. These have, in turn, an opening with rows, an opening alone, nothing, and rows that
// end at zero. The index passed in is where a run starts, and a print of a single account hands
// back the index for the next.
class LedgerPrintTest : public AccountsCompany {
 protected:
  void SetUp() override {
    AccountsCompany::SetUp();
    globals().compname = "TEST TRADERS";
    globals().compadd1 = " 12 MAIN ROAD ";
    globals().compadd2 = "CAMP";
    globals().compcity = "PUNE";
    add("mas", {{"code", Value("A00001")}, {"name", Value("ANAND & SONS")}, {"f_msch", Value("B02")},
                {"add1", Value("STATION ROAD")}, {"city", Value("NASIK")}, {"opbal", Value(-1000.0)}});
    account("B00001", "D01", 250, "BONUS PAID");       // opening only
    account("C00001", "C01", 0, "CARRIAGE");           // nothing at all
    account("D00001", "A01", 0, "DEEPAK AGENCIES");    // ends at zero
    account("C01BBB", "B01", 0, "CASH BOOK");          // never listed
    add("lgr", {{"unq", Value("S01000001")}, {"date", Value("20240405")}, {"f_mas", Value("A00001")},
                {"amt", Value(-500.0)}, {"desa", Value("BILL NO. 1")}, {"desb", Value("FIVE BOXES")},
                {"des4", Value("BY TRUCK")}});
    ledger("A00001", "20240405", 1200, "C01000001", "000000", "CASH RECEIVED");
    ledger("A00001", "20240301", 999, "J01000009", "000000", "BEFORE THE YEAR");
    ledger("D00001", "20240410", -300, "P01000001", "000000", "BILL 7");
    ledger("D00001", "20240420", 300, "B01000001", "000000", "PAID");
    accounts = ledgerPrintAccounts(session, "", false);
  }
  LedgerPrintOptions options() {
    LedgerPrintOptions o;
    o.from = "20240401";
    o.to = "20250331";
    return o;
  }
  std::vector<LedgerPrintAccount> accounts;
};

TEST_F(LedgerPrintTest, ListLeavesOutBookAccountsAndOrdersByName) {
  std::vector<std::string> names;
  for (const auto& a : accounts) names.push_back(a.name);
  EXPECT_EQ(names, (std::vector<std::string>{"ANAND & SONS", "BONUS PAID", "CARRIAGE", "DEEPAK AGENCIES"}));
}

TEST_F(LedgerPrintTest, SingleColumnStatementOfAllAccounts) {
  LedgerPrintOptions o = options();
  o.allAccounts = true;
  // Numbering goes on from the last page already used, so 12 makes the first page 13.
  o.lastPageNo = 12;
  report::xmlobj x(session, globals());
  LedgerPrintResult r = ledgerPrint(session, x, o, accounts, 0);
  EXPECT_TRUE(r.workbook);
  EXPECT_EQ(r.printed, 3);  // CARRIAGE has nothing and is left out silently
  EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::Message).empty());
  EXPECT_EQ(x.workbook().setup.firstPage, 13);
  expectGolden(workbookText(x), "ledger_single_column.xml");
  expectGolden(xlsxText(x), "ledger_single_column.xlsx.xml");
}

TEST_F(LedgerPrintTest, DoubleColumnConfirmationWithTwoConfirmationLines) {
  globals().CONFIRM2 = "PLEASE CONFIRM THE BALANCE";
  globals().CONFIRM5 = "WITHIN 15 DAYS";
  LedgerPrintOptions o = options();
  o.doubleColumn = true;
  o.confirmation = true;
  report::xmlobj x(session, globals());
  LedgerPrintResult r = ledgerPrint(session, x, o, accounts, 0);
  EXPECT_EQ(r.printed, 1);
  EXPECT_EQ(r.nextIndex, 1);  // "Print" again prints the next account
  // The repeated titles end one row lower than in the single column confirmation of the next test,
  // which has the same number of confirmation lines.
  EXPECT_EQ(x.pagetitle_t, 10);
  expectGolden(workbookText(x), "ledger_double_confirmation.xml");
}

TEST_F(LedgerPrintTest, SingleColumnConfirmationTitlesEndAfterTheConfirmationLines) {
  globals().CONFIRM2 = "PLEASE CONFIRM";
  globals().CONFIRM5 = "THANK YOU";
  LedgerPrintOptions o = options();
  o.confirmation = true;
  report::xmlobj x(session, globals());
  ledgerPrint(session, x, o, accounts, 0);
  EXPECT_EQ(x.pagetitle_t, 9);
  // The last title row is the column heading itself, so it is repeated on later pages together
  // with the confirmation lines.
  EXPECT_EQ(rowTexts(x, 9)[0], "DATE");
}

// CARRIAGE is passed over silently in a run over all accounts but brings a message when printed
// alone. The index still moves on to 3; otherwise the next print would stop at the same account
// again.
TEST_F(LedgerPrintTest, SingleAccountWithNothingSaysSoAndMovesOn) {
  report::xmlobj x(session, globals());
  LedgerPrintResult r = ledgerPrint(session, x, options(), accounts, 2);
  EXPECT_FALSE(r.workbook);
  EXPECT_EQ(r.nextIndex, 3);
  ASSERT_EQ(ui.callsOf(ScriptedUi::Kind::Message).size(), 1u);
  EXPECT_EQ(ui.calls[0].text, "No Transaction Found");
  EXPECT_EQ(ui.calls[0].title, "ORV:Error");
}

TEST_F(LedgerPrintTest, AllAccountsStartAtTheSelectedOneAndTickedOnesOnly) {
  LedgerPrintOptions o = options();
  o.allAccounts = true;
  report::xmlobj x(session, globals());
  // Index 1 leaves out ANAND & SONS, and CARRIAGE has nothing to show, so two of the four remain.
  EXPECT_EQ(ledgerPrint(session, x, o, accounts, 1).printed, 2);  // BONUS PAID and DEEPAK AGENCIES

  // No account is ticked yet, and the run still yields a workbook. The next free row being 7 means
  // that the heading fills rows 1 to 6.
  o.multiSelect = true;
  report::xmlobj none(session, globals());
  LedgerPrintResult r = ledgerPrint(session, none, o, accounts, 0);
  EXPECT_TRUE(r.workbook);
  EXPECT_EQ(r.printed, 0);
  EXPECT_EQ(none.state().lastaddrow, 7);  // the heading only

  // The tick is read from the list passed in, so setting it here is enough for the next run. The
  // start index 0 does not matter to it: the three unticked accounts before this one are passed
  // over.
  accounts[3].ticked = true;
  report::xmlobj ticked(session, globals());
  EXPECT_EQ(ledgerPrint(session, ticked, o, accounts, 0).printed, 1);
  EXPECT_EQ(rowTexts(ticked, 7)[0], "DEEPAK AGENCIES");
}

// The run stops after the account during which the workbook passed the row
// limit, says so in a last line and a message, and counts what it left out.
TEST_F(LedgerPrintTest, RowLimitStopsAfterTheAccountAndSaysHowManyWereLeft) {
  // `left` counts accounts not reached, whether or not they have anything to print. At a limit of
  // 8 the run ends after ANAND & SONS and leaves 3, CARRIAGE among them; at 20 it ends after BONUS
  // PAID and leaves 2. At 1000 nothing is left, yet 3 are printed because CARRIAGE is empty.
  struct Case {
    long limit;
    int printed;
    long left;  // accounts not reached; 0: no stop
  } cases[] = {{8, 1, 3}, {20, 2, 2}, {1000, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    // The rounds share one ui, so a message from the round before would be counted again.
    ui.calls.clear();
    LedgerPrintOptions o = options();
    o.allAccounts = true;
    o.rowLimit = c.limit;
    report::xmlobj x(session, globals());
    const LedgerPrintResult r = ledgerPrint(session, x, o, accounts, 0);
    EXPECT_EQ(r.printed, c.printed);
    const auto shown = ui.callsOf(ScriptedUi::Kind::Message);
    if (c.left == 0) {
      EXPECT_TRUE(shown.empty());
      continue;
    }
    const std::string note = rowTexts(x, r.lastRow)[0];
    EXPECT_EQ(note.rfind("Report stopped at row ", 0), 0u) << note;
    EXPECT_NE(note.find("; " + std::to_string(c.left) + " accounts left out"), std::string::npos) << note;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, note);
    // The note is the last row written, and lastaddrow already points to the free row after it.
    EXPECT_EQ(r.lastRow, x.state().lastaddrow - 1);
  }
}

// DEEPAK AGENCIES has a debit and a credit of 300. The account line is row 7 and the bill row 8,
// so the balance reaches zero in row 9: "Nil" with an empty Dr/Cr cell. The totals follow at once
// in row 10, where a closing row would otherwise stand.
TEST_F(LedgerPrintTest, ZeroRunningBalanceShowsNilAndWritesNoClosingRow) {
  report::xmlobj x(session, globals());
  ledgerPrint(session, x, options(), accounts, 3);
  EXPECT_EQ(rowTexts(x, 9), (std::vector<std::string>{"20/04/2024", "By", "PAID", "", "", "", "300.0000", "Nil", ""}));
  EXPECT_EQ(rowTexts(x, 10), (std::vector<std::string>{"", "", "", "", "", "300.0000", "300.0000"}));
}

TEST_F(LedgerPrintTest, EachAccountAfterTheFirstStartsOnANewPage) {
  LedgerPrintOptions o = options();
  o.allAccounts = true;
  o.newPagePerAccount = true;
  report::xmlobj x(session, globals());
  ledgerPrint(session, x, o, accounts, 0);
  EXPECT_TRUE(x.addpgbreak);
  // Three accounts are printed, and the first needs no break before it. CARRIAGE is left out and
  // adds none.
  EXPECT_EQ(x.finishedWorkbook().rowBreaks.size(), 2u);
  // The switch stays on for the next print of the screen.
  o.newPagePerAccount = false;
  ledgerPrint(session, x, o, accounts, 0);
  EXPECT_TRUE(x.addpgbreak);
}

}  // namespace
}  // namespace orv::programs::accounts::testing
