// The annexure: its accounts by schedule and by party group, its print with
// the row limit, and the ledger it opens (period and drill-down).
#include "programs/accounts/annexure.h"

#include "accounts_fixture.h"
#include "data/rights.h"
#include "golden.h"
#include "programs/accounts/trialbld.h"

namespace orv::programs::accounts::testing {
namespace {

// One set of parties shared by the tests below, chosen so that each rule of the list has an
// account showing it: a creditor in debit, a zero balance, a cash book, and two parties of the
// same name in different cities.
class AnnexureTest : public AccountsCompany {
 protected:
  void SetUp() override {
    AccountsCompany::SetUp();
    // The base fixture does not empty the party groups, and the drop-down test expects exactly the
    // two added here.
    clear("agm");
    globals().compname = "TEST TRADERS";
    globals().compadd1 = "12 MAIN ROAD";
    globals().compcity = "PUNE";
    // A creditor schedule whose debit accounts are reported under B01.
    schedule("A01", "B01", 0, "SUNDRY CREDITORS");
    schedule("B01", "", 0, "SUNDRY DEBTORS");
    schedule("B02", "", 0, "CASH AND BANK");
    schedule("A09", "B01", 0, "ADVANCES");  // its only account moves to B01
    add("agm", {{"code", Value("G01")}, {"name", Value("WHOLESALE")}});
    add("agm", {{"code", Value("G02")}, {"name", Value("RETAIL")}});
    party("R00001", "B01", "RAM TRADERS", "NASIK", "G01", -1500);
    party("R00002", "B01", "RAM TRADERS", "AKOLA", "G02", -250.75);
    party("K00001", "A01", "KRISHNA STORES", "PUNE", "G01", -40);   // a debit creditor: moves to B01
    party("V00001", "A01", "VIJAY SUPPLIERS", "PUNE", "G01", 900);
    party("Z00001", "B01", "ZERO PARTY", "PUNE", "G01", 0);         // no balance: not listed
    party("A00001", "A09", "ADVANCE TO STAFF", "PUNE", "", -60);
    // This account has no opening balance; its 500.00 debit comes from the cash row below.
    account("C01BBB", "B01", 0, "CASH BOOK");
    book("C01");
    cash("C01", "20240401", 500);
    // Must come after all rows are written: the annexure works from the balances and reporting
    // schedules stored by this run, so later rows would not be in them.
    trialbld(session, false, "20250331");
  }
  // Unlike account, also fills the city, group and address, which the annexure needs for its
  // order, its group choice and its print.
  void party(const std::string& code, const std::string& schedule, const std::string& name, const std::string& city,
             const std::string& group, double opbal) {
    add("mas", {{"code", Value(code)}, {"name", Value(name)}, {"f_msch", Value(schedule)}, {"city", Value(city)},
                {"f_magm", Value(group)}, {"opbal", Value(opbal)}, {"add1", Value("ROAD " + code)}});
  }
  // Flattens each account to code, city and balance, so one comparison covers both content and
  // order. An empty city leaves two blanks in a row, as in the line for C01BBB.
  static std::vector<std::string> rows(const Annexure& a) {
    std::vector<std::string> out;
    for (const AnnexureAccount& r : a.accounts) out.push_back(r.code + " " + r.city + " " + r.balance.text());
    return out;
  }
};

// The expected totals can be checked by hand. For B01 the debits are 60 + 500 + 40 + 250.75 + 1500
// = 2350.75, shown without a sign. Group G01 mixes schedules, so it has 40 + 1500 = 1540 on the
// debit side and 900 on the credit side. The empty code lists nothing, although A00001 and C01BBB
// have no group.
TEST_F(AnnexureTest, BySchedulesReportingScheduleAndByGroupWhateverTheSchedule) {
  struct Case {
    const char* name;
    AnnexureMode mode;
    const char* code;
    std::vector<std::string> rows;
    const char* debits;
    const char* credits;
  } cases[] = {
      // By name and city; the moved creditor and the cash book are listed.
      {"debtors", AnnexureMode::BySchedule, "B01",
       {"A00001 PUNE -60.00", "C01BBB  -500.00", "K00001 PUNE -40.00", "R00002 AKOLA -250.75", "R00001 NASIK -1500.00"},
       "2350.75", "0.00"},
      {"creditors", AnnexureMode::BySchedule, "A01", {"V00001 PUNE 900.00"}, "0.00", "900.00"},
      {"a schedule all of whose accounts moved", AnnexureMode::BySchedule, "A09", {}, "0.00", "0.00"},
      {"wholesale group", AnnexureMode::ByGroup, "G01",
       {"K00001 PUNE -40.00", "R00001 NASIK -1500.00", "V00001 PUNE 900.00"}, "1540.00", "900.00"},
      {"retail group", AnnexureMode::ByGroup, "G02", {"R00002 AKOLA -250.75"}, "250.75", "0.00"},
      {"no code", AnnexureMode::ByGroup, "", {}, "0.00", "0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Annexure a = annexure(session, c.mode, c.code);
    EXPECT_EQ(rows(a), c.rows);
    EXPECT_EQ(a.debits.text(), c.debits);
    EXPECT_EQ(a.credits.text(), c.credits);
  }
}

TEST_F(AnnexureTest, DropDownsOfferSchedulesWithABalanceAndEveryGroupByName) {
  std::vector<std::string> schedules, groups;
  for (const AnnexureChoice& c : annexureSchedules(session)) schedules.push_back(c.code + " " + c.name);
  for (const AnnexureChoice& c : annexureGroups(session)) groups.push_back(c.code + " " + c.name);
  // ADVANCES (A09) is nobody's reporting schedule and CASH AND BANK has no account.
  EXPECT_EQ(schedules, (std::vector<std::string>{"A01 SUNDRY CREDITORS", "B01 SUNDRY DEBTORS"}));
  // G02 was added second but comes first, because the order is by name and not by code.
  EXPECT_EQ(groups, (std::vector<std::string>{"G02 RETAIL", "G01 WHOLESALE"}));
}

TEST_F(AnnexureTest, PrintBySchedule) {
  report::xmlobj x(session, globals());
  // The title is in row 6, the headings in row 7 and the accounts start at row 8, so five accounts
  // end at row 12 and the totals take row 13.
  const AnnexurePrinted p = annexurePrint(session, x, annexure(session, AnnexureMode::BySchedule, "B01"), "SUNDRY DEBTORS");
  EXPECT_TRUE(p.workbook);
  EXPECT_EQ(p.leftOut, 0);
  expectGolden(workbookText(x), "annexure_by_schedule.xml");
  EXPECT_EQ(rowTexts(x, 6), (std::vector<std::string>{"Annexure of SUNDRY DEBTORS"}));
  EXPECT_EQ(rowTexts(x, 7), (std::vector<std::string>{"ACCOUNT", "CITY", "DEBIT ", "CREDIT"}));
  EXPECT_EQ(rowTexts(x, 12), (std::vector<std::string>{"RAM TRADERS", "NASIK", "     1500.00", ""}));
  // Totals carry four decimals where account rows carry two, and a side that adds up to zero is
  // left blank.
  EXPECT_EQ(rowTexts(x, 13), (std::vector<std::string>{"Totals:", ".", "2350.7500", ""}));
  EXPECT_EQ(p.lastRow, 13);
}

TEST_F(AnnexureTest, PrintByGroup) {
  report::xmlobj x(session, globals());
  // Three accounts fill rows 8 to 10. With balances on both sides, both totals are printed here.
  annexurePrint(session, x, annexure(session, AnnexureMode::ByGroup, "G01"), "WHOLESALE");
  expectGolden(workbookText(x), "annexure_by_group.xml");
  EXPECT_EQ(rowTexts(x, 10), (std::vector<std::string>{"VIJAY SUPPLIERS", "PUNE", "", "      900.00"}));
  EXPECT_EQ(rowTexts(x, 11), (std::vector<std::string>{"Totals:", ".", "1540.0000", "900.0000"}));
}

// The limit is the last row that may hold an account; the note and the totals still follow below
// it. With limit 9, rows 8 and 9 hold two accounts, three are left out, the note is in row 10 and
// the totals in row 11. Limit 12 just fits all five, and limit 7 leaves room for none.
TEST_F(AnnexureTest, RowLimitEndsWithALineAndMessageAndTheWholeListsTotals) {
  struct Case {
    long limit;
    long leftOut;
  } cases[] = {{9, 3}, {11, 1}, {12, 0}, {7, 5}};
  // Built once and printed under each limit, so the totals of the whole list stay at 2350.75
  // however many rows are cut.
  const Annexure list = annexure(session, AnnexureMode::BySchedule, "B01");  // five accounts from row 8
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    ui.calls.clear();
    report::xmlobj x(session, globals());
    const AnnexurePrinted p = annexurePrint(session, x, list, "SUNDRY DEBTORS", c.limit);
    EXPECT_EQ(p.leftOut, c.leftOut);
    const long accountsWritten = 5 - c.leftOut;
    long row = 8 + accountsWritten;
    // The note takes a row of its own only when something was left out, which pushes the totals
    // down by one. The same text is also shown once as a message.
    if (c.leftOut > 0) {
      const std::string note = report::rowLimitText(c.limit, c.leftOut, "account", "accounts");
      EXPECT_EQ(rowTexts(x, row)[0], note);
      EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, note), 1);
      ++row;
    } else {
      EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::Message).empty());
    }
    EXPECT_EQ(rowTexts(x, row), (std::vector<std::string>{"Totals:", ".", "2350.7500", ""}));
    EXPECT_EQ(p.lastRow, row);
  }
  // Without nouns the text speaks of rows, and a count of one takes the singular.
  EXPECT_EQ(report::rowLimitText(65000, 1), "Report stopped at row 65000; 1 row left out");
  EXPECT_EQ(report::rowLimitText(9, 3, "account", "accounts"), "Report stopped at row 9; 3 accounts left out");
}

// Schedule A09 exists, but its only account is reported under B01. The user gets a message, and
// not even the headings are written.
TEST_F(AnnexureTest, EmptyListPrintsNothing) {
  report::xmlobj x(session, globals());
  const AnnexurePrinted p = annexurePrint(session, x, annexure(session, AnnexureMode::BySchedule, "A09"), "ADVANCES");
  EXPECT_FALSE(p.workbook);
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "No Transaction Found"), 1);
  EXPECT_TRUE(x.workbook().cells.empty());
}

// The ledger the annexure opens ends at the date of the stored figures,
// whoever built them; the opening is the company's.
TEST_F(AnnexureTest, LedgerEndsAtTheFiguresDate) {
  ledger("R00001", "20240301", -5, "S01000001");   // before the year
  ledger("R00001", "20240501", -100, "S01000002");
  ledger("R00001", "20240601", 40, "C01000003");
  ledger("R00001", "20240701", -7, "S01000004", "000001");  // another branch, after the figures
  // Sets a later date first, so the ledger's end must come from the figures built next and not
  // from this setting.
  setTrialBalanceDate(session, "20250331");
  trialbld(session, false, "20240601");
  const LedgerScope scope = annexureLedgerScope(session, "R00001");
  EXPECT_EQ(scope.from, "20240401");
  EXPECT_EQ(scope.to, "20240601");
  EXPECT_EQ(scope.branch, "");
  const AccountLedger l = accountLedger(session, scope);
  // The opening is the account's 1500.00 debit plus the 5.00 posted before the year began, 1505.00
  // in all, held as -150500 paise.
  EXPECT_EQ(l.opening.paise(), -150500);
  // The lines of 1 May and 1 June remain, so a posting on the end date itself counts. They add
  // -100 + 40 = -60, which takes -1505.00 to -1565.00.
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_EQ(l.closing.paise(), -156500);
  // The closing balance is the one the annexure lists for the account.
  EXPECT_EQ(annexure(session, AnnexureMode::BySchedule, "B01").accounts.back().balance, l.closing);
}

TEST_F(AnnexureTest, VouchersOnlyDrillDownOpensCashBankAndJournalVouchers) {
  // Grants the rights first, so that a refusal below comes from the date or the key and not from a
  // missing permission.
  data::grantRights(company.dataFolder.string(), "TT", "ADMIN", "all", 1);
  // The two lock dates differ on purpose: the vouchers dated 10 and 15 April fall under the
  // accounts lock, and the one on the 15th shows that the lock date itself is still locked.
  // P01000002 on 20 April lies after that lock but before the inventory lock, and still gives no
  // message.
  globals().INVTLOCKDT = "20240430";
  globals().ACCTLOCKDT = "20240415";
  struct Case {
    const char* key;
    const char* date;
    const char* account;
    LedgerDrill::Kind kind;
    const char* screen;
    const char* message;
  } cases[] = {
      {"S01000001", "20240501", "R00001", LedgerDrill::Kind::Nothing, "", ""},  // a document line
      {"P01000002", "20240420", "R00001", LedgerDrill::Kind::Nothing, "", ""},  // locked, but opens nothing
      {"SCR000003", "20240501", "R00001", LedgerDrill::Kind::Nothing, "", ""},
      {"INS000004", "20240501", "R00001", LedgerDrill::Kind::Nothing, "", ""},
      {"C01000005", "20240410", "R00001", LedgerDrill::Kind::Refused, "", "Invalid Date Invoked !!     "},
      {"B01000006", "20240415", "R00001", LedgerDrill::Kind::Refused, "", "Invalid Date Invoked !!     "},
      {"C01000007", "20240501", "R00001", LedgerDrill::Kind::Open, "acc/accshowadd", ""},
      {"B01000008", "20240501", "R00001", LedgerDrill::Kind::Open, "acc/accshowadd", ""},
      {"J01000009", "20240501", "R00001", LedgerDrill::Kind::Open, "acc/jrnlshowadd", ""},
      {"C01   010", "20240501", "R00001", LedgerDrill::Kind::Refused, "", "Autoposted Entry found, Cann't Edit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ui.calls.clear();
    // Rows pile up from case to case, so every case needs a key of its own.
    ledger(c.account, c.date, -10, c.key);
    LedgerLine line;
    line.unq = c.key;
    line.date = c.date;
    line.amt = paiseOf(-1000.0);
    const LedgerDrill d = ledgerDrillDown(session, c.account, line, DrillKeys::VouchersOnly);
    EXPECT_EQ(d.kind, c.kind);
    EXPECT_EQ(d.screen, c.screen);
    const auto shown = ui.callsOf(ScriptedUi::Kind::Message);
    // Only the refused cases show a message; for the others an empty text stands for no call at
    // all. The trailing blanks in the date message are part of the comparison.
    EXPECT_EQ(shown.empty() ? std::string() : shown[0].text, c.message);
  }
}

}  // namespace
}  // namespace orv::programs::accounts::testing
