// The account ledger: openings by branch scope, running balances worked out
// without writing the shared rows, texts of balances, temporary lines.
#include "programs/accounts/ledger.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "accounts_fixture.h"
#include "data/installation.h"
#include "support/processes.h"

namespace orv::programs::accounts::testing {
namespace {

// Gives the tests an account P00001 whose rows hit both sides, two branches and three dates, so
// one set of figures serves for date order, branch scope and period limits. Amounts are rupees
// here and paise in the expectations; a negative amount is a debit. Changing a row or an opening
// shifts the balances written out in nearly all the tests built on this fixture.
class LedgerTest : public AccountsCompany {
 protected:
  void SetUp() override {
    AccountsCompany::SetUp();
    account("P00001", "A01", 1000);
    // The branch opening of 300.00 stands apart from the company opening of 1000.00, so a view
    // that took the wrong one would show in its opening figure.
    add("masot", {{"code", Value("P00001")}, {"f_mbrnch", Value("000001")}, {"opbal", Value(300.0)}});
    // The three rows of 20240410 go in as S01000002, C01000001, S01000001, so the key order
    // expected within a day cannot come from the order of entry.
    ledger("P00001", "20240410", -200, "S01000002", "000000", "SALE 2");
    ledger("P00001", "20240410", 50, "C01000001", "000001", "CASH 1");
    ledger("P00001", "20240410", -100, "S01000001", "000000", "SALE 1");
    ledger("P00001", "20240601", 400, "B01000001", "000001", "BANK");
    ledger("P00001", "20250101", -25, "J01000001", "000000", "JOURNAL");
    // A row of a second account: were it let into P00001's ledger, the totals would jump by
    // 9999.00.
    ledger("P00002", "20240410", 9999);
  }
  // An empty branch asks for the ledger across all branches from the company opening; a branch
  // code limits both the opening and the rows to that branch.
  AccountLedger view(const std::string& from, const std::string& to, const std::string& branch = "") {
    return accountLedger(session, {"P00001", from, to, branch});
  }
};

TEST_F(LedgerTest, AllBranchesRunsFromTheCompanyOpeningInDateAndKeyOrder) {
  AccountLedger l = view("20240401", "20250331");
  ASSERT_EQ(l.lines.size(), 5u);
  std::vector<std::string> keys;
  std::vector<std::int64_t> balances;
  for (const LedgerLine& line : l.lines) keys.push_back(trim(line.unq)), balances.push_back(line.bal.paise());
  EXPECT_EQ(keys, (std::vector<std::string>{"C01000001", "S01000001", "S01000002", "B01000001", "J01000001"}));
  // From 1000.00 the balance runs +50 = 1050.00, -100 = 950.00, -200 = 750.00, +400 = 1150.00 and
  // -25 = 1125.00.
  EXPECT_EQ(balances, (std::vector<std::int64_t>{105000, 95000, 75000, 115000, 112500}));
  EXPECT_EQ(l.opening.paise(), 100000);
  EXPECT_EQ(l.closing.paise(), 112500);
  // Both totals are magnitudes: debits 100 + 200 + 25 = 325.00, credits 50 + 400 = 450.00. Opening
  // + credits - debits gives the closing: 1000 + 450 - 325 = 1125.00.
  EXPECT_EQ(l.debits.paise(), 32500);
  EXPECT_EQ(l.credits.paise(), 45000);
}

TEST_F(LedgerTest, BranchWiseUsesThePerBranchOpeningAndThatBranchsRowsOnly) {
  AccountLedger l = view("20240501", "20250331", "000001");
  EXPECT_EQ(l.opening.paise(), 35000);  // 300 + the branch's 50 before the period
  ASSERT_EQ(l.lines.size(), 1u);
  // The one line left is the bank row of 400.00, so 350.00 closes at 750.00; the journal of
  // 20250101 belongs to branch 000000 and stays out.
  EXPECT_EQ(l.closing.paise(), 75000);
  // A branch without an opening row starts from zero.
  EXPECT_EQ(view("20240401", "20250331", "000009").opening.paise(), 0);
}

TEST_F(LedgerTest, PeriodWithoutRowsClosesOnItsOpening) {
  AccountLedger l = view("20240701", "20241231");
  EXPECT_TRUE(l.lines.empty());
  // The rows before the period are folded into the opening: 1000 + 50 - 100 - 200 + 400 = 1150.00.
  // The journal of 20250101 comes after the period and counts nowhere.
  EXPECT_EQ(l.opening.paise(), 115000);
  EXPECT_EQ(l.closing, l.opening);
  EXPECT_EQ(l.debits.paise(), 0);
  EXPECT_EQ(l.credits.paise(), 0);
}

TEST_F(LedgerTest, ViewWritesNothingIntoTheSharedLedgerRows) {
  engine::Table& lgr = table("lgr");
  // Flushed first, so that a write still pending from the setup cannot reach the file between the
  // two reads and look like a change made by the view.
  lgr.flush();
  auto bytes = [&] {
    std::ifstream in(lgr.path(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  };
  const std::string before = bytes();
  AccountLedger l = view("20240401", "20250331");
  // An empty view would leave the file alone as well, so the comparison means something only once
  // lines were worked out.
  ASSERT_FALSE(l.lines.empty());
  EXPECT_EQ(bytes(), before);
  // The running balances live in the returned lines; the bal field of the stored rows keeps its
  // zero.
  for (lgr.goTop(); !lgr.eof(); lgr.skip()) EXPECT_EQ(lgr.number("bal"), 0);
}

TEST(LedgerTexts, BalancesShowMagnitudeAndSideWithZeroAsCredit) {
  EXPECT_EQ(balanceText(Paise::fromPaise(0)), "        0.00 Cr");
  EXPECT_EQ(balanceText(Paise::fromPaise(-123456)), "     1234.56 Dr");
  EXPECT_EQ(balanceText(Paise::fromPaise(5)), "        0.05 Cr");
  // amountText drops the sign and names no side, unlike balanceText. Nine whole places fill the
  // width of twelve exactly.
  EXPECT_EQ(amountText(Paise::fromPaise(-99999999999)), "999999999.99");
}

TEST_F(LedgerTest, TemporaryLinesAreWorkedOutInMemoryAndMergedIntoTheSeatsViewOnly) {
  // Set before the lines are built, because they take the working branch from here and the branch
  // views further down depend on it.
  session.globals().branchcode = "000001";
  add("twslh", {{"unq", Value("000010")}, {"date", Value("20240501")}, {"bn", Value("B 10")},
                {"f_mas", Value("P00001")}, {"cscr", Value(2)}, {"netamt", Value(500.0)}});
  add("twslh", {{"unq", Value("000011")}, {"date", Value("20240502")}, {"bn", Value("11")},
                {"f_mas", Value("P00001")}, {"cscr", Value(1)}, {"netamt", Value(70.0)}});
  add("topenh", {{"unq", Value("000020")}, {"date", Value("20240420")}, {"psno", Value(" C 7")},
                 {"f_mas", Value("P00001")}, {"netamt", Value(80.0)}});  // pending
  add("topenh", {{"unq", Value("000021")}, {"date", Value("20240421")}, {"bunq", Value("000011")},
                 {"bndate", Value("20240502")}, {"f_mas", Value("P00001")}, {"netamt", Value(70.0)}});  // billed
  add("topenh", {{"unq", Value("000022")}, {"date", Value("20240422")}, {"bunq", Value("000099")},
                 {"bndate", Value("20240601")}, {"f_mas", Value("P00001")}, {"netamt", Value(9.0)}});  // billed later
  engine::Table& lgr = table("lgr");
  // Taken before any line is built; the shared table must still have this count afterwards.
  const std::size_t stored = lgr.count();

  TemporaryLines held;
  // Of the three challans, 000020 and 000022 become lines and 000021 does not, hence 2.
  EXPECT_EQ(replaceTemporaryLines(held, "SIP", dueChallanLines(session)), 2);
  EXPECT_EQ(replaceTemporaryLines(held, "SIP", dueChallanLines(session)), 2);  // replaced, not added
  // The bill with cscr 2 gives a pair, the sale and the cash received for it; the one with cscr 1
  // gives nothing. Replacing under CSH leaves the SIP lines in place, which makes 2 + 2 = 4 held.
  EXPECT_EQ(replaceTemporaryLines(held, "CSH", cashBillLines(session)), 2);
  EXPECT_EQ(held.size(), 4u);
  EXPECT_EQ(lgr.count(), stored);  // nothing written into the shared ledger

  AccountLedger l = accountLedger(session, {"P00001", "20240401", "20250331", ""}, held);
  std::vector<std::string> order;
  // A line with recno 0 has no stored row behind it, so its description is added to the text
  // compared. The spaces inside the numbers are gone there: " C 7" reads C7 and "B 10" reads B10.
  for (const LedgerLine& line : l.lines)
    order.push_back(trim(line.unq) + " " + std::to_string(line.amt.paise()) + " " + std::to_string(line.bal.paise()) +
                    (line.recno == 0 ? " " + line.desa : ""));
  EXPECT_EQ(order, (std::vector<std::string>{
                       "C01000001 5000 105000", "S01000001 -10000 95000", "S01000002 -20000 75000",
                       "SIP000020 -8000 67000 CHALLAN NO. :C7", "SIP000022 -900 66100 CHALLAN NO. :",
                       "CSH000010 -50000 16100 CASH MEMO NO. :B10", "CSH000010 50000 66100 CASH RECEIVED OF :B10",
                       "B01000001 40000 106100", "J01000001 -2500 103600"}));
  // The stored rows alone close at 1125.00. The challans take off 80 + 9 = 89.00 and the cash pair
  // cancels itself, which leaves 1036.00.
  EXPECT_EQ(l.closing.paise(), 103600);
  // The cash sale of 500.00 still raises the debit total, although the receipt beside it brings
  // the balance back.
  EXPECT_EQ(l.debits.paise(), 32500 + 8900 + 50000);
  // A period starting after the lines takes them into its opening.
  EXPECT_EQ(accountLedger(session, {"P00001", "20240601", "20250331", ""}, held).opening.paise(), 75000 - 8900);
  // The lines carry the working branch: another branch's view leaves them out.
  EXPECT_EQ(accountLedger(session, {"P00001", "20240401", "20250331", "000001"}, held).lines.size(), 6u);
  // Branch 000001 showed six lines, its two stored rows and the four held ones; 000009 has
  // neither, so its view is empty.
  EXPECT_EQ(accountLedger(session, {"P00001", "20240401", "20250331", "000009"}, held).lines.size(), 0u);
  // Another account's view and the view without the seat's lines are untouched.
  EXPECT_EQ(accountLedger(session, {"P00002", "20240401", "20250331", ""}, held).lines.size(), 1u);
  EXPECT_EQ(view("20240401", "20250331").lines.size(), 5u);
}

// Two seats: one seat's pending-challan lines never reach the other seat's
// ledger or trial balance, and ending that seat leaves nothing behind.
TEST_F(LedgerTest, OneSeatsTemporaryLinesNeverReachAnotherSeat) {
  add("topenh", {{"unq", Value("000020")}, {"date", Value("20240420")}, {"psno", Value("7")},
                 {"f_mas", Value("P00001")}, {"netamt", Value(80.0)}});
  // This seat lets go of its tables before the other one starts, and opens the year again after it
  // has ended.
  session.workspace().closeAll();
  const int codes[] = {orv::testing::runTogether(1, [&](int) {
    ScriptedUi ui2;
    Session seat(ui2);
    orv::testing::TestCompany::openYear(seat, company.dir, company.dataFolder);
    TemporaryLines held;
    replaceTemporaryLines(held, "SIP", dueChallanLines(seat));
    // Five stored rows and one held challan make the six lines the other seat must see for itself.
    // An exit code of 0 reports that, 3 a mismatch; _exit runs no destructors, so held gets no
    // chance to tidy up.
    const AccountLedger own = accountLedger(seat, {"P00001", "20240401", "20250331", ""}, held);
    // The seat ends without closing its screen, as a killed seat does.
    _exit(held.size() == 1 && own.lines.size() == 6 ? 0 : 3);
    return 0;
  })[0]};
  EXPECT_EQ(codes[0], 0);
  orv::testing::TestCompany::openYear(session, company.dir, company.dataFolder);
  engine::Table& lgr = table("lgr");
  Paise sum;
  for (lgr.goTop(); !lgr.eof(); lgr.skip()) {
    EXPECT_NE(lgr.text("unq").substr(0, 3), "SIP");
    sum += paiseOf(lgr.number("amt"));
  }
  // P00001's rows add up to -200 + 50 - 100 + 400 - 25 = 125.00, and P00002 adds 9999.00.
  EXPECT_EQ(sum.paise(), 12500 + 999900);  // the stored rows only: P00001 and P00002
  EXPECT_EQ(view("20240401", "20250331").lines.size(), 5u);
}

}  // namespace
}  // namespace orv::programs::accounts::testing

namespace orv::programs::accounts::testing {
namespace {

// Where a double click on a ledger line leads, by its key, the lock dates,
// the edit right and the automatic-entry rule.
TEST_F(LedgerTest, DrillDownByKeyLockDatesRightsAndAutomaticEntries) {
  data::grantRights(company.dataFolder.string(), "TT", "ADMIN", "all", 1);
  // The two lock dates differ, so a refusal tells which one applied: purchase and sale keys answer
  // to the first, cash keys to the second.
  globals().INVTLOCKDT = "20240430";
  globals().ACCTLOCKDT = "20240415";
  // One ledger line and what it must lead to. The account matters as well as the key: B01000011 is
  // refused as automatic when seen from the book's own account B01BBB. The first row, dated on the
  // lock date itself, shows that this day is still locked, while INS, RTO and RTR lines open even
  // with dates before both locks.
  struct Case {
    const char* key;
    const char* date;
    const char* account;
    LedgerDrill::Kind kind;
    const char* screen;
    const char* message;
  } cases[] = {
      {"P01000001", "20240430", "P00001", LedgerDrill::Kind::Refused, "", "Invalid Date Invoked !!     "},
      {"P01000002", "20240501", "P00001", LedgerDrill::Kind::Open, "inv/invshowadd", ""},
      {"S01000003", "20240501", "P00001", LedgerDrill::Kind::Open, "inv/invshowadd", ""},
      {"S71000004", "20240501", "P00001", LedgerDrill::Kind::Nothing, "", ""},
      {"SCR000005", "20240501", "P00001", LedgerDrill::Kind::Open, "inv/scrinvshowadd", ""},
      {"INS000006", "20240101", "P00001", LedgerDrill::Kind::Open, "inv/insurancenoteadd", ""},
      {"RTO000007", "20240101", "P00001", LedgerDrill::Kind::Open, "inv/invshow_challan_rtoadd", ""},
      {"RTR000014", "20240101", "P00001", LedgerDrill::Kind::Open, "inv/rtoadd", ""},  // a vehicle registration
      {"SIP000008", "20240501", "P00001", LedgerDrill::Kind::Nothing, "", ""},
      {"C01000009", "20240410", "P00001", LedgerDrill::Kind::Refused, "", "Invalid Date Invoked !!     "},
      {"C01   010", "20240501", "P00001", LedgerDrill::Kind::Refused, "", "Autoposted Entry found, Cann't Edit"},
      {"B01000011", "20240501", "B01BBB", LedgerDrill::Kind::Refused, "", "Autoposted Entry found, Cann't Edit"},
      {"J01000012", "20240501", "P00001", LedgerDrill::Kind::Open, "acc/jrnlshowadd", ""},
      {"CSH000013", "20240501", "P00001", LedgerDrill::Kind::Nothing, "", ""},  // a cash memo line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Messages of the case before would otherwise be read as this one's.
    ui.calls.clear();
    // The shared row and the line built below must agree on key, date and amount: -10 rupees here
    // is -1000 paise there.
    ledger(c.account, c.date, -10, c.key);
    LedgerLine line;
    line.unq = c.key;
    line.date = c.date;
    line.amt = Paise::fromPaise(-1000);
    const LedgerDrill d = ledgerDrillDown(session, c.account, line);
    EXPECT_EQ(d.kind, c.kind);
    EXPECT_EQ(d.screen, c.screen);
    const auto shown = ui.callsOf(ScriptedUi::Kind::Message);
    // A case that expects no message passes when none was shown; otherwise the first one shown is
    // compared.
    EXPECT_EQ(shown.empty() ? std::string() : shown[0].text, c.message);
  }
}

// Without the edit right of the book's menu id a cash line opens nothing.
TEST_F(LedgerTest, CashLineNeedsTheEditRightOfItsMenuId) {
  // No right is granted in this test. A lock date or an automatic entry would be refused with the
  // same kind, so the message is what tells the missing right apart.
  LedgerLine line;
  line.unq = "C01000001";
  line.date = "20240501";
  EXPECT_EQ(ledgerDrillDown(session, "P00001", line).kind, LedgerDrill::Kind::Refused);
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "You are not authorized"), 1);
}

}  // namespace
}  // namespace orv::programs::accounts::testing
