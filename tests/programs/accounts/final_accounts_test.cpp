// The final statements: which schedules each side lists and in what order,
// the results and totals the screen shows, the 11-column print, and the
// date of the stored figures they are shown under.
#include "programs/accounts/final_accounts.h"

#include "accounts_fixture.h"
#include "golden.h"
#include "programs/accounts/tbal_print.h"
#include "programs/accounts/trialbld.h"

namespace orv::programs::accounts::testing {
namespace {

// Builds a schedule total as the build would store it, with a credit positive and a debit
// negative, so sch("C02", -500) is 500 rupees of debit. Without a name it becomes "SCHEDULE " plus
// the code, which keeps cases that leave names out sorting in code order.
TrialSchedule sch(const std::string& code, double rupeesTotal, int ord = 0, const std::string& anex = "",
                  const std::string& name = "") {
  return {code, name.empty() ? "SCHEDULE " + code : name, anex, paiseOf(rupeesTotal), ord};
}

// One side's lines as "code=amount" in listed order, so comparing the vectors checks the order as
// well as the amounts. Amounts on a side carry no sign: purchases of -500 read "C02=500.00".
std::vector<std::string> codes(const std::vector<FinalSchedule>& side) {
  std::vector<std::string> out;
  for (const FinalSchedule& s : side) out.push_back(s.code + "=" + s.amount.text());
  return out;
}

// An empty label, not a zero amount, means the statement has no such line: a result of 0 still
// gives "GROSS LOSS 0.00 right". The side is part of the text because the same label can stand on
// either one.
std::string pairText(const FinalResult& r) {
  if (r.label.empty()) return "";
  return r.label + " " + r.amount.text() + (r.left ? " left" : " right");
}

// The code's first letter picks the statement: C for trading, D for profit and loss, A and B for
// the balance sheet. In the first two, debits go left and credits right. In the balance sheet
// credits go left and debits right, and the sign decides even against the letter, so A02 at -120
// is listed beside B01.
TEST(FinalAccountsTable, SidesResultsAndTotalsOfTheThreeStatements) {
  // Balanced books: capital 1000 Cr, cash 1200 Dr, sales 800 Cr, purchases
  // 500 Dr, expenses 100 Dr: gross profit 300, net profit 200.
  const std::vector<TrialSchedule> balanced = {sch("A01", 1000, 0, "", "CAPITAL"), sch("B01", -1200, 0, "", "CASH"),
                                               sch("C01", 800, 0, "", "SALES"), sch("C02", -500, 0, "", "PURCHASES"),
                                               sch("D01", -100, 0, "", "EXPENSES")};
  // A zero result is labelled differently by where it appears: trading's own result reads GROSS
  // LOSS 0.00, while the same zero brought into profit and loss reads GROSS PROFIT 0.00. A gross
  // loss is brought in on the left: 300 with expenses of 20 makes 320, against 50 of income,
  // leaving a net loss of 270 on the right.
  struct Case {
    const char* name;
    FinalStatement statement;
    std::vector<TrialSchedule> schedules;
    // Expected lines in their listed order. In the ordering case A03 (order 5) leads; the other
    // four count as 99, so those without a letter come first by name, ALPHA then ZETA, followed by
    // letter A's BETA and YAK.
    std::vector<std::string> left, right;
    std::string gross, result, total;
  } cases[] = {
      {"empty trading", FinalStatement::Trading, {sch("A01", 5), sch("D01", -5)}, {}, {}, "", "GROSS LOSS 0.00 right",
       "0.00"},
      {"empty profit and loss", FinalStatement::ProfitAndLoss, {sch("A01", 5)}, {}, {}, "GROSS PROFIT 0.00 right",
       "NET LOSS 0.00 right", "0.00"},
      {"empty balance sheet", FinalStatement::BalanceSheet, {sch("C01", 5)}, {}, {}, "",
       "DIFFERENCE IN BALANCE SHEET 0.00 right", "0.00"},
      {"trading gross profit", FinalStatement::Trading, balanced, {"C02=500.00"}, {"C01=800.00"}, "",
       "GROSS PROFIT 300.00 left", "800.00"},
      {"trading gross loss", FinalStatement::Trading, {sch("C01", 100), sch("C02", -250.5)}, {"C02=250.50"},
       {"C01=100.00"}, "", "GROSS LOSS 150.50 right", "250.50"},
      {"profit and loss brings the gross profit in", FinalStatement::ProfitAndLoss, balanced, {"D01=100.00"}, {},
       "GROSS PROFIT 300.00 right", "NET PROFIT 200.00 left", "300.00"},
      {"profit and loss brings a gross loss in", FinalStatement::ProfitAndLoss,
       {sch("C01", 100), sch("C02", -400), sch("D01", 50), sch("D02", -20)}, {"D02=20.00"}, {"D01=50.00"},
       "GROSS LOSS 300.00 left", "NET LOSS 270.00 right", "320.00"},
      {"trading result 0 is a gross profit on screen", FinalStatement::ProfitAndLoss,
       {sch("C01", 100), sch("C02", -100), sch("D01", 40)}, {}, {"D01=40.00"}, "GROSS PROFIT 0.00 right",
       "NET PROFIT 40.00 left", "40.00"},
      {"balance sheet difference equals the net profit", FinalStatement::BalanceSheet, balanced, {"A01=1000.00"},
       {"B01=1200.00"}, "", "DIFFERENCE IN BALANCE SHEET 200.00 left", "1200.00"},
      {"a liabilities schedule with a debit total is an asset", FinalStatement::BalanceSheet,
       {sch("A01", 300), sch("A02", -120), sch("B01", -180)}, {"A01=300.00"}, {"A02=120.00", "B01=180.00"}, "",
       "DIFFERENCE IN BALANCE SHEET 0.00 right", "300.00"},
      {"an assets schedule with a credit total is a liability", FinalStatement::BalanceSheet,
       {sch("B01", 75), sch("B02", -75)}, {"B01=75.00"}, {"B02=75.00"}, "", "DIFFERENCE IN BALANCE SHEET 0.00 right",
       "75.00"},
      {"order 0 comes among the 99s, then letter and name", FinalStatement::BalanceSheet,
       {sch("A01", 1, 99, "", "ZETA"), sch("A02", 1, 0, "", "ALPHA"), sch("A03", 1, 5, "", "OMEGA"),
        sch("A04", 1, 0, "A", "YAK"), sch("A05", 1, 99, "A", "BETA")},
       {"A03=1.00", "A02=1.00", "A01=1.00", "A05=1.00", "A04=1.00"}, {}, "",
       "DIFFERENCE IN BALANCE SHEET 5.00 right", "5.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The date handed in plays no part in these expectations; asOn is checked further down,
    // against stored figures.
    const FinalAccounts f = finalAccounts(c.statement, c.schedules, "20250331");
    EXPECT_EQ(codes(f.left), c.left);
    EXPECT_EQ(codes(f.right), c.right);
    EXPECT_EQ(pairText(f.gross), c.gross);
    EXPECT_EQ(pairText(f.result), c.result);
    EXPECT_EQ(f.total.text(), c.total);
    // Each side's lines with its result add up to the total.
    Amount l = f.leftTotal, r = f.rightTotal;
    (f.result.left ? l : r) += f.result.amount;
    EXPECT_EQ(std::max(l, r), f.total);
  }
}

TEST(FinalAccountsTable, StatementOfTheMenusHeadsAndHeading) {
  EXPECT_EQ(statementOfHeads("C", "C"), FinalStatement::Trading);
  EXPECT_EQ(statementOfHeads("D", "D"), FinalStatement::ProfitAndLoss);
  EXPECT_EQ(statementOfHeads("A", "B"), FinalStatement::BalanceSheet);
  // The order of the heads matters: the balance sheet is asked for as A then B, and the reverse is
  // no statement at all.
  EXPECT_EQ(statementOfHeads("B", "A"), std::nullopt);
  EXPECT_EQ(statementHeading(FinalStatement::ProfitAndLoss, "20240531"), "PROFIT & LOSS A/C AS ON 31/05/2024");
}

// A small company whose postings balance, with its trial figures already built. The statements are
// computed from those stored figures, so a test that changes the ledger must run trialbld again
// before it looks at a statement.
class FinalAccountsPrintTest : public AccountsCompany {
 protected:
  void SetUp() override {
    AccountsCompany::SetUp();
    globals().compname = "TEST TRADERS";
    globals().compadd1 = "12 MAIN ROAD";
    globals().compcity = "PUNE";
    add("sch", {{"code", Value("A01")}, {"name", Value("CAPITAL")}, {"ord", Value(1)}});
    add("sch", {{"code", Value("A02")}, {"name", Value("SUNDRY CREDITORS")}, {"anex", Value("B")}, {"ord", Value(2)}});
    // No order is given for the two asset schedules, so they rank as 99 and the annexure letter
    // decides: CASH AND BANK, without one, comes before SUNDRY DEBTORS although its code is later.
    add("sch", {{"code", Value("B01")}, {"name", Value("SUNDRY DEBTORS")}, {"anex", Value("A")}});
    add("sch", {{"code", Value("B02")}, {"name", Value("CASH AND BANK")}});
    add("sch", {{"code", Value("C01")}, {"name", Value("SALES")}, {"pschtype", Value(2)}});
    add("sch", {{"code", Value("C02")}, {"name", Value("PURCHASES")}, {"pschtype", Value(1)}});
    add("sch", {{"code", Value("D01")}, {"name", Value("EXPENSES")}, {"pschtype", Value(1)}});
    account("O00001", "A01", 1000, "OWNER CAPITAL");
    account("V00001", "A02", 0, "VIJAY SUPPLIERS");
    account("R00001", "B01", 0, "RAM TRADERS");
    account("C01BBB", "B02", 0, "CASH BOOK");
    account("S00001", "C01", 0, "SALES A/C");
    account("P00001", "C02", 0, "PURCHASE A/C");
    account("P00002", "C02", 0, "PURCHASE RETURNS");  // a credit in a debit schedule
    account("E00001", "D01", 0, "RENT");
    book("C01");
    // The debit is passed as a positive figure here, whereas ledger takes debits as negative. It
    // balances the owner's opening 1000 and reaches the balance sheet through the account CASH
    // BOOK.
    cash("C01", "20240401", 1000);                // the opening cash: 1000 Dr
    ledger("R00001", "20240501", -1500);          // sold on credit
    ledger("S00001", "20240501", 1500);
    ledger("P00001", "20240502", -900);           // bought on credit
    ledger("V00001", "20240502", 900);
    ledger("P00002", "20240503", 100);            // returned
    ledger("V00001", "20240503", -100);
    ledger("E00001", "20240504", -200);           // rent paid by the owner
    ledger("O00001", "20240504", 200);
    // Must stay after all the postings, since it stores the figures the statements read. Its date
    // also becomes the date they are shown under.
    trialbld(session, false, "20240531");
  }
  // The schedules and results come from finalAccounts, and the accounts printed beneath each
  // schedule from trialAccounts; both use the last build.
  report::xmlobj print(FinalStatement statement, bool landscape) {
    report::xmlobj x(session, globals());
    finalAccountsPrint(x, finalAccounts(session, statement), trialAccounts(session), landscape);
    return x;
  }
};

// Sales 1500 less purchases 900 plus returns 100: gross profit 700; rent
// 200: net profit 500; the balance sheet's difference is that profit.
TEST_F(FinalAccountsPrintTest, StoredFiguresGiveTheResultsUnderTheFiguresDate) {
  const FinalAccounts trading = finalAccounts(session, FinalStatement::Trading);
  EXPECT_EQ(trading.asOn, "20240531");
  EXPECT_EQ(pairText(trading.result), "GROSS PROFIT 700.00 left");
  const FinalAccounts pl = finalAccounts(session, FinalStatement::ProfitAndLoss);
  EXPECT_EQ(pairText(pl.gross), "GROSS PROFIT 700.00 right");
  EXPECT_EQ(pairText(pl.result), "NET PROFIT 500.00 left");
  const FinalAccounts bs = finalAccounts(session, FinalStatement::BalanceSheet);
  EXPECT_EQ(pairText(bs.result), "DIFFERENCE IN BALANCE SHEET 500.00 left");
}

// The left side fills cells 0 to 4 and the right side 6 to 10: schedule name, account name,
// account amount, annexure, schedule amount. Rows 5 to 7 are headings, so the body starts at row
// 8.
TEST_F(FinalAccountsPrintTest, TradingLandscapeGolden) {
  report::xmlobj x = print(FinalStatement::Trading, true);
  expectGolden(workbookText(x), "final_trading.xml");
  EXPECT_EQ(rowTexts(x, 5), (std::vector<std::string>{"TRADING A/C AS ON 31/05/2024"}));
  EXPECT_EQ(rowTexts(x, 6)[0], "DEBIT");
  EXPECT_EQ(rowTexts(x, 6)[6], "CREDIT");
  EXPECT_EQ(rowTexts(x, 7)[3], "ANNEX");
  // The purchases schedule (debit side) lists its accounts: the return, a
  // credit, prints with a minus sign.
  EXPECT_EQ(rowTexts(x, 8)[0], "PURCHASES");
  // The schedule shows its net debit without a sign: 900 bought less 100 returned.
  EXPECT_EQ(rowTexts(x, 8)[4], "800.0000");
  auto returns = rowTexts(x, 10);
  EXPECT_EQ(returns[1], "PURCHASE RETURNS");
  EXPECT_EQ(returns[2], "-100.0000");
  EXPECT_EQ(rowTexts(x, 9)[2], "900.0000");
}

TEST_F(FinalAccountsPrintTest, ProfitAndLossPortraitGolden) {
  report::xmlobj x = print(FinalStatement::ProfitAndLoss, false);
  expectGolden(workbookText(x), "final_profit_loss.xml");
  EXPECT_EQ(rowTexts(x, 7)[3], "");  // no annexure heading in portrait
  auto gross = rowTexts(x, 8);       // the first body row
  EXPECT_EQ(gross[6], "GROSS PROFIT");
  EXPECT_EQ(gross[10], "700.0000");
}

TEST_F(FinalAccountsPrintTest, BalanceSheetGoldenPrintsAnnexedSchedulesWithoutAccounts) {
  report::xmlobj x = print(FinalStatement::BalanceSheet, true);
  expectGolden(workbookText(x), "final_balance_sheet.xml");
  std::vector<std::string> leftNames, rightNames;
  for (long row = 8; row < x.state().lastaddrow; ++row) {
    auto t = rowTexts(x, row);
    // A row may hold fewer than 11 texts, so it is padded before the right side's cells are read.
    t.resize(11);
    // A schedule's name is in the first cell and an account's in the second, so joining them gives
    // whichever the row has.
    leftNames.push_back(t[0] + t[1]);
    rightNames.push_back(t[6] + t[7]);
  }
  // Liabilities by print order: capital (its account below it), creditors
  // (annexure B: no accounts); then the difference line.
  EXPECT_EQ(leftNames[0], "CAPITAL");
  EXPECT_EQ(leftNames[1], "OWNER CAPITAL");
  EXPECT_EQ(leftNames[2], "SUNDRY CREDITORS");
  // Assets: both of order 0 (99), the one without a letter first.
  EXPECT_EQ(rightNames[0], "CASH AND BANK");
  EXPECT_EQ(rightNames[1], "CASH BOOK");
  EXPECT_EQ(rightNames[2], "SUNDRY DEBTORS");  // annexure A: no accounts
  // lastaddrow is the row after the last one printed: the total is one above it and the difference
  // line two above.
  auto diff = rowTexts(x, x.state().lastaddrow - 2);
  EXPECT_EQ(diff[0], "DIFFERENCE IN BALANCE SHEET");
  EXPECT_EQ(diff[4], "500.0000");
  auto total = rowTexts(x, x.state().lastaddrow - 1);
  // Left: capital 1000 + 200, creditors 900 - 100 and the difference of 500. Right: cash 1000 and
  // debtors 1500.
  EXPECT_EQ(total[4], "2500.0000");
  EXPECT_EQ(total[10], "2500.0000");
}

// With 700 more bought, purchases are 900 + 700 - 100 = 1500, equal to sales. For this zero the
// print departs from the screen's pair: it says GROSS LOSS, on the left, and leaves the amounts
// blank.
TEST_F(FinalAccountsPrintTest, ZeroTradingResultPrintsGrossLossWithoutAmount) {
  ledger("P00001", "20240505", -700);  // purchases now equal sales less returns
  ledger("V00001", "20240505", 700);
  trialbld(session, false, "20240531");
  const FinalAccounts pl = finalAccounts(session, FinalStatement::ProfitAndLoss);
  EXPECT_EQ(pairText(pl.gross), "GROSS PROFIT 0.00 right");
  report::xmlobj x = print(FinalStatement::ProfitAndLoss, true);
  auto gross = rowTexts(x, 8);
  gross.resize(11);
  EXPECT_EQ(gross[0], "GROSS LOSS");
  EXPECT_EQ(gross[4], "");
  EXPECT_EQ(gross[10], "");
}

TEST_F(FinalAccountsPrintTest, NoBalanceOfTheHeadsPrintsNoResultLine) {
  clear("lgr");
  trialbld(session, false, "20240531");  // only the cash book and capital remain
  report::xmlobj x = print(FinalStatement::Trading, true);
  // Headings, the row in which both (empty) sides ran out, and the total.
  EXPECT_EQ(x.state().lastaddrow - 1, 9);
  auto total = rowTexts(x, 9);
  // Blank totals may be absent from the row's texts, so it is padded before cells 4 and 10 are
  // read.
  total.resize(11);
  EXPECT_EQ(total[4], "");
  EXPECT_EQ(total[10], "");
}

// Every build records the date of its figures with them; only the form's
// Build moves the trial balance date.
TEST_F(FinalAccountsPrintTest, EveryBuildRecordsItsFiguresDate) {
  // Moving the trial balance date leaves the stored figures and their own date alone, so
  // figuresDate still gives the date of the build in SetUp.
  setTrialBalanceDate(session, "20240430");
  EXPECT_EQ(figuresDate(session), "20240531");
  trialbld(session, false, "20240515");
  EXPECT_EQ(figuresDate(session), "20240515");
  EXPECT_EQ(statementDate(session), "20240515");
  EXPECT_EQ(trialBalanceDate(session), "20240430");
  EXPECT_EQ(finalAccounts(session, FinalStatement::Trading).asOn, "20240515");
  trialbld(session, false);  // no date: as on the trial balance date
  EXPECT_EQ(figuresDate(session), "20240430");
}

}  // namespace
}  // namespace orv::programs::accounts::testing
