// The employees' work chart and expense vouchers: the present rule, the
// advances paid from the cash book and mirrored in the ledger under "SAL" +
// the sheet's key, the expense vouchers posted to the ledger under "EXP" +
// the voucher's key, saves and deletes replacing those rows in one go, the
// refusals, and Recreate Ledger giving back what the saves wrote.
#include "programs/employees/employee_sheets.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "data/company_globals.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/workspace.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/ledger.h"
#include "programs/posting/ledger_rebuild.h"
#include "programs/vouchers/voucher_save.h"
#include "support/test_company.h"

namespace orv::programs::employees {
namespace {

using engine::Value;

// googletest accepts only letters, digits and underscores in a parameterized test's name, so each
// other character becomes an underscore: "calls 9999" turns into "calls_9999". Two cases of one
// suite whose names differ only in such characters would collide. The cast matters because
// std::isalnum is undefined for a negative char.
std::string employeeCaseName(const char* name) {
  std::string out;
  for (const char* c = name; *c; ++c) out += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return out;
}

// A posted row as the tests compare it.
struct EmployeePosted {
  // Both posted() and expenseRow() fill this struct by position, so a field added or moved here
  // must be added or moved in both. Seven strings in a row give the compiler no way to notice a
  // swap.
  std::string unq, account, book, cd, desa, branch, date;
  Amount amt;
  // Compares each field, the key and the branch included, so two equal vectors mean the same rows
  // in the same order.
  bool operator==(const EmployeePosted&) const = default;
};
// googletest finds this by argument lookup and uses it in failure messages; the quotes around desa
// make its trailing blanks visible.
void PrintTo(const EmployeePosted& r, std::ostream* os) {
  *os << r.unq << " " << r.account << " " << r.amt.text() << " " << r.cd << " " << r.book << " " << r.branch << " "
      << r.date << " '" << r.desa << "'";
}

// Two employees (RAMESH, SURESH), a resigned one, two expense heads, a
// customer, and a cash book of the head office.
class EmployeeSheets : public ::testing::Test {
 protected:
  // The company has to be open before the first account() or book(), because both reach their
  // tables through the session's workspace. Names run against codes on purpose of the checks
  // below: E00001 is SURESH and E00002 RAMESH, X00001 is TRAVELLING and X00002 CONVEYANCE, so an
  // order by code can be told from an order by name.
  void SetUp() override {
    g_ = &company_.openAsAdministrator(session_);
    account("E00001", "SURESH", true, false, "A01");
    account("E00002", "RAMESH", true, false, "A01");
    account("E00003", "OLD HAND", true, true, "A01");
    account("X00001", "TRAVELLING EXP", false, false, "D01");
    account("X00002", "CONVEYANCE EXP", false, false, "C02");
    account("P00001", "ANAND TRADERS", false, false, "A01");
    book("C01", "CASH HEAD OFFICE", "000000");
  }
  // Closes the tables while the session and the company still exist; the members are destroyed
  // only after this returns.
  void TearDown() override { session_.workspace().closeAll(); }

  // The result of byAlias is dereferenced without a check, so the alias must name a table that is
  // open in the workspace.
  engine::Table& table(const char* alias) { return *session_.workspace().byAlias(alias); }
  void account(const char* code, const char* name, bool salary, bool resigned, const char* schedule) {
    engine::Table& mas = table("mas");
    mas.appendRecord({{"code", Value(code)}, {"name", Value(name)}, {"city", Value("NAGPUR")},
                      {"f_msch", Value(schedule)}, {"salaryac", Value(salary)}, {"resigned", Value(resigned)}});
    mas.flush();
  }
  void book(const char* code, const char* name, const char* branch) {
    engine::Table& bk = table("bk");
    bk.appendRecord({{"code", Value(code)}, {"name", Value(name)}, {"f_mbrnch", Value(branch)}});
    bk.flush();
  }

  // A failed save is reported with EXPECT, since googletest's ASSERT macros can only be used in
  // functions returning void. The test then goes on with whatever key the result holds.
  std::string newSheet(const char* date, bool holiday = false) {
    const EmployeeSave s = saveSheetDate(session_, "", date, holiday);
    EXPECT_TRUE(s.saved()) << s.refusal;
    return s.unq;
  }
  // Reads the sheet afresh from the tables on each call, so a copy taken before a save does not
  // show what the save changed. A missing sheet fails the test and yields a default Sheet.
  Sheet sheet(const std::string& unq) {
    const std::optional<Sheet> s = readSheet(session_, unq);
    EXPECT_TRUE(s) << "sheet " << unq;
    return s.value_or(Sheet{});
  }
  // The reference points into the caller's sheet: writing through it changes what a later
  // saveSheet is given, and it must not outlive that sheet. This is why callers keep the sheet in
  // a named variable instead of passing the result of sheet() directly.
  SheetRow& rowOf(Sheet& s, const char* employee) {
    for (SheetRow& r : s.rows)
      if (r.employee == employee) return r;
    ADD_FAILURE() << "no row of " << employee;
    return s.rows.front();
  }
  // Saves sheet `unq` with the advances given per employee.
  void saveAdvances(const std::string& unq, const std::vector<std::pair<const char*, const char*>>& advances) {
    // Starts from the stored sheet and changes only the employees named, so the others are saved
    // again with the advances they had. The amounts must be parseable, as the parse result is
    // dereferenced at once. A failing ASSERT here leaves only this helper, not the calling test.
    Sheet s = sheet(unq);
    for (const auto& [employee, amount] : advances) rowOf(s, employee).advance = *Amount::parse(amount);
    const EmployeeSave saved = saveSheet(session_, s);
    ASSERT_TRUE(saved.saved()) << saved.refusal;
  }

  // The rows of `alias` whose posting key is `key`, in record order.
  std::vector<EmployeePosted> posted(const char* alias, const std::string& key) {
    // The key loses only its trailing blanks, so leading ones count in a comparison, as in "
    // EXP". The text in desa is cut to 14 characters and not trimmed, which is why the expected
    // values are padded, as in "ADVANCE PAID  ".
    std::vector<EmployeePosted> out;
    engine::Table& t = table(alias);
    // Must stand before setOrder and the walk, so that it takes the table's place as the caller
    // left it.
    engine::TablePlace keep(t);
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed("pstunq") == key)
        out.push_back({std::string(engine::trimRight(t.text("unq"))), t.trimmed("f_mas"), t.trimmed("f_mbook"),
                       t.trimmed("cd"), t.text("desa").substr(0, 14), t.trimmed("f_mbrnch"), t.trimmed("date"),
                       Amount::ofStored(t.text("amt"))});
    return out;
  }
  // Counts what a walk from top to end meets, whatever the posting key. It catches rows left
  // behind under a key that posted() was not asked for.
  std::size_t visible(const char* alias) {
    engine::Table& t = table(alias);
    engine::TablePlace keep(t);
    t.setOrder("");
    std::size_t n = 0;
    for (t.goTop(); !t.eof(); t.skip()) ++n;
    return n;
  }
  Amount ledgerSum() { return sumOf("lgr"); }
  // Amounts carry their sign, debits negative and credits positive, so a balanced voucher adds up
  // to zero: 200 - 120 - 80 = 0.
  Amount sumOf(const char* alias) {
    engine::Table& t = table(alias);
    engine::TablePlace keep(t);
    t.setOrder("");
    Amount sum;
    for (t.goTop(); !t.eof(); t.skip()) sum += Amount::ofStored(t.text("amt"));
    return sum;
  }

  std::string newVoucher(const char* date, const char* employee) {
    const EmployeeSave s = saveExpenseHeader(session_, "", date, employee);
    EXPECT_TRUE(s.saved()) << s.refusal;
    return s.unq;
  }
  // Heads not named keep the amount they had, because the whole stored voucher is read, changed
  // and saved back. A head that is not on the voucher is passed over silently, so a mistyped code
  // shows up only in the later checks.
  void saveAmounts(const std::string& unq, const std::vector<std::pair<const char*, const char*>>& amounts) {
    std::optional<ExpenseVoucher> v = readExpenseVoucher(session_, unq);
    ASSERT_TRUE(v);
    for (const auto& [head, amount] : amounts)
      for (ExpenseRow& r : v->rows)
        if (r.head == head) r.amount = *Amount::parse(amount);
    const EmployeeSave saved = saveExpenses(session_, *v);
    ASSERT_TRUE(saved.saved()) << saved.refusal;
  }

  // The order of these members matters: session_ is built from ui_, so ui_ must be declared first.
  // Destruction runs the other way, the session going before the ui and the company.
  orv::testing::TestCompany company_{"orv_employee_sheets"};
  ScriptedUi ui_;
  Session session_{ui_};
  data::CompanyGlobals* g_ = nullptr;
};

// ---- the present rule, as a save stores it

struct PresentCase {
  const char* name;
  SheetRow row;
  // In each case this is the opposite of `stored`, so a save that merely kept the typed value
  // would fail all of them.
  int typedPresent;
  int stored;
};
void PrintTo(const PresentCase& c, std::ostream* os) { *os << c.name; }

// Fills the first location and the fourth work only, so a rule that looked just at the first work
// would miss the BILLING case.
SheetRow presentRow(long calls, const char* advance, const char* loc1, const char* w4) {
  SheetRow r;
  r.calls = calls;
  r.advance = *Amount::parse(advance);
  r.loc[0] = loc1;
  r.work[3] = w4;
  return r;
}

// The fixture already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class EmployeeSheetPresent : public EmployeeSheets, public ::testing::WithParamInterface<PresentCase> {};

TEST_P(EmployeeSheetPresent, TheSaveDerivesPresenceWhateverWasTyped) {
  const PresentCase& c = GetParam();
  const std::string unq = newSheet("20240610");
  Sheet s = sheet(unq);
  SheetRow& r = rowOf(s, "E00001");
  // The row's key is kept aside because the next line overwrites the whole row with the case's,
  // which carries neither key nor employee. Both are put back before the save so that it still
  // refers to the stored row.
  const std::string eunq = r.eunq;
  r = c.row;
  r.eunq = eunq;
  r.employee = "E00001";
  r.present = c.typedPresent;
  ASSERT_TRUE(saveSheet(session_, s).saved());
  Sheet after = sheet(unq);
  EXPECT_EQ(rowOf(after, "E00001").present, c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    EmployeeSheet, EmployeeSheetPresent,
    ::testing::Values(PresentCase{"only calls 2 is present", presentRow(2, "0", "", ""), 0, 1},
                      PresentCase{"everything empty is absent though P/A says 1", presentRow(0, "0", "", ""), 1, 0},
                      PresentCase{"blanks in a location count for nothing", presentRow(0, "0", "   ", ""), 1, 0},
                      PresentCase{"the fourth work alone is present", presentRow(0, "0", "", "BILLING"), 0, 1},
                      PresentCase{"an advance alone is present", presentRow(0, "-500", "", ""), 0, 1}),
    [](const ::testing::TestParamInfo<PresentCase>& info) { return employeeCaseName(info.param.name); });

// ---- advances

TEST_F(EmployeeSheets, ANegativeAdvanceIsStoredPositiveAndPaidFromTheCashBook) {
  // Set before the save because the advance is posted under the session's working branch.
  session_.globals().branchcode = "000000";
  const std::string unq = newSheet("20240610");
  saveAdvances(unq, {{"E00001", "-500"}});
  Sheet after = sheet(unq);
  EXPECT_EQ(rowOf(after, "E00001").advance, Amount::rupees(500));
  // The amount changes sign on its way: -500 is typed, the sheet keeps 500, and both the cash row
  // and its ledger mirror hold -500 on side D.
  const std::vector<EmployeePosted> cash = posted("tcbl", sheetPostingKey(unq));
  const std::vector<EmployeePosted> ledger = posted("lgr", sheetPostingKey(unq));
  ASSERT_EQ(cash.size(), 1u);
  ASSERT_EQ(ledger.size(), 1u);
  EXPECT_EQ(cash[0].account, "E00001");
  EXPECT_EQ(cash[0].amt, -Amount::rupees(500));
  EXPECT_EQ(cash[0].cd, "D");
  EXPECT_EQ(cash[0].book, "C01");
  EXPECT_EQ(cash[0].desa, "ADVANCE PAID  ");
  EXPECT_EQ(cash[0].date, "20240610");
  EXPECT_EQ(cash[0].unq.size(), 6u) << "an ordinary voucher key: " << cash[0].unq;
  // With a six-character cash key and a three-character book code the mirror's key has nine
  // characters; AdvanceRowsOpenNoVoucher relies on this when it cuts off the first three.
  EXPECT_EQ(ledger[0].unq, "C01" + cash[0].unq) << "the mirror is keyed book + the cash row's key";
  EXPECT_EQ(ledger[0].amt, -Amount::rupees(500));
  EXPECT_EQ(ledger[0].cd, "D");
  EXPECT_EQ(ledger[0].book, "C01");
  EXPECT_EQ(ledger[0].account, "E00001");
}

TEST_F(EmployeeSheets, SavingTwiceWritesOnceAndLeavesOtherSheetsAlone) {
  const std::string first = newSheet("20240610");
  const std::string second = newSheet("20240611");
  saveAdvances(first, {{"E00001", "300"}, {"E00002", "200"}});
  saveAdvances(second, {{"E00002", "150"}});
  // Taken before the first sheet is saved again, so the comparison below also catches a changed
  // key in the second sheet's rows, not just a changed amount.
  const std::vector<EmployeePosted> otherBefore = posted("tcbl", sheetPostingKey(second));
  // Only E00001 is changed, from 300 to 350; E00002 keeps 200 from the first save. The cash rows
  // of this sheet therefore total -550, and with the second sheet's single row the cash table
  // holds three rows, not five.
  saveAdvances(first, {{"E00001", "350"}});
  const std::vector<EmployeePosted> cash = posted("tcbl", sheetPostingKey(first));
  ASSERT_EQ(cash.size(), 2u);
  EXPECT_EQ(cash[0].account, "E00001") << "in grid order, by employee code";
  EXPECT_EQ(posted("lgr", sheetPostingKey(first)).size(), 2u);
  Amount paid;
  for (const EmployeePosted& r : cash) paid += r.amt;
  EXPECT_EQ(paid, -Amount::rupees(550));
  EXPECT_EQ(posted("tcbl", sheetPostingKey(second)), otherBefore);
  EXPECT_EQ(visible("tcbl"), 3u);
  EXPECT_NE(cash[0].unq, cash[1].unq) << "each advance has a key of its own";
}

struct CashBookCase {
  const char* name;
  // These are added to C01 of branch 000000, which SetUp has already entered; an empty list
  // therefore means one cash book, not none.
  std::vector<std::pair<const char*, const char*>> books;  // code, branch
  const char* working;
  const char* chosen;
};
void PrintTo(const CashBookCase& c, std::ostream* os) { *os << c.name; }

class EmployeeSheetCashBook : public EmployeeSheets, public ::testing::WithParamInterface<CashBookCase> {};

// The choice goes by the working branch first and falls back to the first book. With C01 (000000)
// and C02 (000002), branch 000002 gets C02, while 000005 matches neither and gets C01. The posted
// row carries the working branch even when the book belongs to another one.
TEST_P(EmployeeSheetCashBook, AdvancesArePaidFromTheBranchsCashBook) {
  const CashBookCase& c = GetParam();
  for (const auto& [code, branch] : c.books) book(code, "CASH", branch);
  session_.globals().branchcode = c.working;
  const std::string unq = newSheet("20240612");
  saveAdvances(unq, {{"E00002", "100"}});
  const std::vector<EmployeePosted> cash = posted("tcbl", sheetPostingKey(unq));
  ASSERT_EQ(cash.size(), 1u);
  EXPECT_EQ(cash[0].book, c.chosen);
  EXPECT_EQ(cash[0].branch, c.working);
  EXPECT_EQ(posted("lgr", sheetPostingKey(unq))[0].unq.substr(0, 3), c.chosen);
}

INSTANTIATE_TEST_SUITE_P(
    EmployeeSheet, EmployeeSheetCashBook,
    ::testing::Values(CashBookCase{"one cash book of another branch", {}, "000002", "C01"},
                      CashBookCase{"two cash books, one of the working branch", {{"C02", "000002"}}, "000002", "C02"},
                      CashBookCase{"two cash books, none of the working branch: the first", {{"C02", "000002"}},
                                   "000005", "C01"}),
    [](const ::testing::TestParamInfo<CashBookCase>& info) { return employeeCaseName(info.param.name); });

TEST_F(EmployeeSheets, DatesOfOtherSheetsAreRefusedAndItsOwnDateIsAccepted) {
  const std::string a = newSheet("20240610");
  const std::string b = newSheet("20240611");
  // The date is refused both for a new sheet and for moving sheet b onto the date of sheet a. The
  // reads that follow show that b kept its date and that no third sheet came into being.
  EXPECT_EQ(saveSheetDate(session_, "", "20240610", false).refusal, kDuplicateDate);
  EXPECT_EQ(saveSheetDate(session_, b, "20240610", false).refusal, kDuplicateDate);
  EXPECT_EQ(sheet(b).date, "20240611");
  EXPECT_NE(saveSheetDate(session_, "", "20250401", false).refusal, "") << "outside the open year";
  EXPECT_EQ(sheetList(session_).size(), 2u);
  // Its own date again, now a holiday: accepted, every row present until
  // the grid is saved.
  Sheet s = sheet(a);
  // Saving the untouched grid first brings each row to present 0, since nothing is filled in.
  // Without this step the 1s seen after the holiday save could have been there before it.
  ASSERT_TRUE(saveSheet(session_, s).saved());
  for (const SheetRow& r : sheet(a).rows) EXPECT_EQ(r.present, 0);
  ASSERT_TRUE(saveSheetDate(session_, a, "20240610", true).saved());
  for (const SheetRow& r : sheet(a).rows) EXPECT_EQ(r.present, 1);
  EXPECT_TRUE(sheet(a).holiday);
  // The day number starts with Sunday as 1, so Monday is 2.
  EXPECT_EQ(sheet(a).dow, 2) << "10 June 2024 is a Monday";
  EXPECT_FALSE(sheet(a).sunday);
  EXPECT_TRUE(sheet(newSheet("20240609")).sunday);
}

TEST_F(EmployeeSheets, AResignedEmployeeKeepsTheRowButIsNotOfferedAgain) {
  const std::string before = newSheet("20240610");
  // Two of the four A01 accounts appear: E00003 is resigned and P00001 is not a salary account.
  ASSERT_EQ(sheet(before).rows.size(), 2u) << "the resigned hand is not on a new sheet";
  engine::Table& mas = table("mas");
  for (mas.goTop(); !mas.eof(); mas.skip())
    if (mas.trimmed("code") == "E00001") mas.replace("resigned", Value(true));
  mas.flush();
  // A sheet keeps the rows it was created with, so resigning E00001 afterwards does not shrink it,
  // while the sheet created next has only E00002.
  EXPECT_EQ(sheet(before).rows.size(), 2u);
  EXPECT_EQ(sheet(newSheet("20240611")).rows.size(), 1u);
  for (const EmployeeAccount& e : employeeAccounts(session_)) EXPECT_NE(e.code, "E00001");
  // An employee can stand only once on a sheet; E00002 has been there since the sheet was created.
  EXPECT_EQ(addSheetEmployee(session_, before, "E00002").refusal, kEmployeeAlreadyEntered);
}

TEST_F(EmployeeSheets, DeletingARowOrTheSheetTakesItsAdvancesAtOnce) {
  const std::string unq = newSheet("20240610");
  saveAdvances(unq, {{"E00001", "300"}, {"E00002", "200"}});
  // Read before the deletion because the row's key is needed to name it. No saveSheet follows, so
  // the missing cash and ledger rows can only be the work of deleteSheetRow itself.
  Sheet s = sheet(unq);
  ASSERT_TRUE(deleteSheetRow(session_, unq, rowOf(s, "E00001").eunq).saved());
  std::vector<EmployeePosted> cash = posted("tcbl", sheetPostingKey(unq));
  ASSERT_EQ(cash.size(), 1u) << "the deleted row's advance goes in the same step";
  EXPECT_EQ(cash[0].account, "E00002");
  EXPECT_EQ(posted("lgr", sheetPostingKey(unq)).size(), 1u);
  ASSERT_TRUE(deleteSheet(session_, unq).saved());
  EXPECT_TRUE(posted("tcbl", sheetPostingKey(unq)).empty());
  EXPECT_TRUE(posted("lgr", sheetPostingKey(unq)).empty());
  EXPECT_TRUE(sheetList(session_).empty());
  EXPECT_FALSE(readSheet(session_, unq));
}

TEST_F(EmployeeSheets, WithoutACashBookTheSaveIsRefusedAndNothingWritten) {
  engine::Table& bk = table("bk");
  // A sheet can still be created without any cash book; it is the advance of 100 that needs one,
  // so the refusal comes from saveSheet.
  for (bk.goTop(); !bk.eof(); bk.skip()) bk.deleteRecord();
  bk.flush();
  const std::string unq = newSheet("20240610");
  Sheet s = sheet(unq);
  rowOf(s, "E00001").advance = Amount::rupees(100);
  EXPECT_NE(saveSheet(session_, s).refusal, "");
  // Reading the sheet back shows that the refusal came before anything was stored: neither the
  // sheet's own advance nor a cash row is there.
  EXPECT_TRUE(sheet(unq).rows[0].advance.isZero() && sheet(unq).rows[1].advance.isZero());
  EXPECT_EQ(visible("tcbl"), 0u);
}

struct SheetFaultCase {
  const char* name;
  SheetRow row;
  bool refused;
};
void PrintTo(const SheetFaultCase& c, std::ostream* os) { *os << c.name; }
// The check works on a row alone, so these cases derive straight from TestWithParam and open no
// company.
class EmployeeSheetFaults : public ::testing::TestWithParam<SheetFaultCase> {};
SheetRow faultRow(const char* advance, long calls, std::string loc, std::string work) {
  SheetRow r;
  r.advance = *Amount::parse(advance);
  r.calls = calls;
  r.loc[2] = std::move(loc);
  r.work[1] = std::move(work);
  return r;
}
// The cases sit on both sides of each limit. N12.2 is twelve characters including the point and
// two decimals: 999999999.99 just fits, while 1000000000.00 would need thirteen. The sign does not
// help a negative amount, which is stored positive. Calls end at four digits, and a location or
// work at 30 characters.
TEST_P(EmployeeSheetFaults, WhatTheFieldsCannotHoldIsRefused) {
  EXPECT_EQ(!sheetRowFault(GetParam().row).empty(), GetParam().refused);
}
INSTANTIATE_TEST_SUITE_P(
    EmployeeSheet, EmployeeSheetFaults,
    ::testing::Values(SheetFaultCase{"largest advance", faultRow("999999999.99", 0, "", ""), false},
                      SheetFaultCase{"advance beyond N12.2", faultRow("1000000000", 0, "", ""), true},
                      SheetFaultCase{"negative advance beyond N12.2", faultRow("-1000000000", 0, "", ""), true},
                      SheetFaultCase{"calls 9999", faultRow("0", 9999, "", ""), false},
                      SheetFaultCase{"calls of five digits", faultRow("0", 10000, "", ""), true},
                      SheetFaultCase{"a location of 30", faultRow("0", 0, std::string(30, 'L'), ""), false},
                      SheetFaultCase{"a location of 31", faultRow("0", 0, std::string(31, 'L'), ""), true},
                      SheetFaultCase{"a work of 31", faultRow("0", 0, "", std::string(31, 'W')), true}),
    [](const ::testing::TestParamInfo<SheetFaultCase>& info) { return employeeCaseName(info.param.name); });

// An advance can be changed only through its sheet. The ledger refuses to open the row for
// editing, the voucher delete refuses its key, and the cash row is still there afterwards.
TEST_F(EmployeeSheets, AdvanceRowsOpenNoVoucher) {
  const std::string unq = newSheet("20240610");
  saveAdvances(unq, {{"E00001", "250"}});
  const std::vector<EmployeePosted> ledger = posted("lgr", sheetPostingKey(unq));
  ASSERT_EQ(ledger.size(), 1u);
  accounts::LedgerLine line;
  line.unq = ledger[0].unq;
  line.date = ledger[0].date;
  const accounts::LedgerDrill drill = accounts::ledgerDrillDown(session_, "E00001", line);
  EXPECT_EQ(drill.kind, accounts::LedgerDrill::Kind::Refused);
  EXPECT_EQ(ui_.count(ScriptedUi::Kind::Message, "Autoposted Entry found, Cann't Edit"), 1);
  // Drops the book code "C01" from the front of the ledger key, leaving the key of the cash row
  // that deleteVoucher expects.
  const std::string key = ledger[0].unq.substr(3);
  EXPECT_EQ(vouchers::deleteVoucher(session_, "C01", key, "cashbk").refusal, "Autoposted Entry found, Cann't Delete");
  EXPECT_EQ(posted("tcbl", sheetPostingKey(unq)).size(), 1u);
}

// ---- expense vouchers

struct ExpenseCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> amounts;  // head, typed
  std::vector<EmployeePosted> rows;                         // unq, account, book, cd, desa
};
void PrintTo(const ExpenseCase& c, std::ostream* os) { *os << c.name; }
class EmployeeExpensePosting : public EmployeeSheets, public ::testing::WithParamInterface<ExpenseCase> {};

// The key, book, branch and date are the same for each expected row; the date has to match the one
// TheEmployeeIsCreditedAndEachHeadDebited creates its voucher with. Values follow the field order
// of EmployeePosted.
EmployeePosted expenseRow(const char* account, const char* amt, const char* cd, const char* desa) {
  return {"  EXP", account, "EXP", cd, desa, "000000", "20240615", *Amount::parse(amt)};
}

TEST_P(EmployeeExpensePosting, TheEmployeeIsCreditedAndEachHeadDebited) {
  const ExpenseCase& c = GetParam();
  const std::string unq = newVoucher("20240615", "E00002");
  saveAmounts(unq, c.amounts);
  // Order counts here: the employee's row comes first and the heads follow in name order, so
  // X00002 stands before X00001.
  EXPECT_EQ(posted("lgr", voucherPostingKey(unq)), c.rows);
  // The voucher is the only thing in the ledger, so a zero sum proves that the employee's credit
  // equals the heads' debits.
  EXPECT_TRUE(ledgerSum().isZero());
  const std::optional<ExpenseVoucher> stored = readExpenseVoucher(session_, unq);
  ASSERT_TRUE(stored.has_value());
  // The minus is dropped on saving: -50 is stored as 50 and posts 50 C for the employee against
  // -50 D for the head, just as a typed 50 would.
  for (const ExpenseRow& r : stored->rows) EXPECT_FALSE(r.amount.negative());
}

INSTANTIATE_TEST_SUITE_P(
    EmployeeExpense, EmployeeExpensePosting,
    ::testing::Values(
        // Heads in name order: CONVEYANCE (X00002), TRAVELLING (X00001).
        ExpenseCase{"120 and 80 post three rows",
                    {{"X00002", "120"}, {"X00001", "80"}},
                    {expenseRow("E00002", "200", "C", "EXPENSES PAID "), expenseRow("X00002", "-120", "D", "EXPENSES PAID "),
                     expenseRow("X00001", "-80", "D", "EXPENSES PAID ")}},
        ExpenseCase{"a zero head gets no row", {{"X00001", "75"}},
                    {expenseRow("E00002", "75", "C", "EXPENSES PAID "), expenseRow("X00001", "-75", "D", "EXPENSES PAID ")}},
        ExpenseCase{"all zero posts the employee row alone, side D", {},
                    {expenseRow("E00002", "0", "D", "EXPENSES PAID ")}},
        ExpenseCase{"minus 50 is a debit of 50", {{"X00001", "-50"}},
                    {expenseRow("E00002", "50", "C", "EXPENSES PAID "), expenseRow("X00001", "-50", "D", "EXPENSES PAID ")}}),
    [](const ::testing::TestParamInfo<ExpenseCase>& info) { return employeeCaseName(info.param.name); });

TEST_F(EmployeeSheets, ExpenseVouchersOfOneDateKeepTheirOwnRows) {
  const std::string a = newVoucher("20240615", "E00002");
  const std::string b = newVoucher("20240615", "E00002");
  // Same date and same employee, yet two vouchers: unlike sheets, which allow one per date,
  // vouchers are told apart by key alone.
  ASSERT_NE(a, b);
  saveAmounts(a, {{"X00001", "100"}});
  saveAmounts(a, {{"X00001", "110"}});
  saveAmounts(b, {{"X00002", "40"}});
  ASSERT_EQ(posted("lgr", voucherPostingKey(a)).size(), 2u) << "a second save replaces the first";
  // The first row is the employee's credit, so it shows the voucher's total: 110 after the second
  // save, not 210.
  EXPECT_EQ(posted("lgr", voucherPostingKey(a))[0].amt, Amount::rupees(110));
  EXPECT_EQ(posted("lgr", voucherPostingKey(b))[0].amt, Amount::rupees(40));
  const std::string c = newVoucher("20240616", "E00001");
  ASSERT_EQ(expenseList(session_).size(), 3u);
  ASSERT_TRUE(deleteExpenseVoucher(session_, a).saved());
  EXPECT_TRUE(posted("lgr", voucherPostingKey(a)).empty());
  // A voucher has a row for each head, but the list gives it one entry; b, dated the 15th, comes
  // before c of the 16th.
  const std::vector<ExpenseEntry> left = expenseList(session_);
  ASSERT_EQ(left.size(), 2u) << "one entry per voucher left";
  EXPECT_EQ(left[0].unq, b);
  EXPECT_EQ(left[1].unq, c);
}

TEST_F(EmployeeSheets, DeletingAVouchersLastRowLeavesNoLedgerRows) {
  const std::string unq = newVoucher("20240615", "E00002");
  saveAmounts(unq, {{"X00001", "90"}, {"X00002", "10"}});
  // Read once and used for both deletions, since the row keys stay valid after the first. Rows are
  // in name order, so rows[0] is CONVEYANCE with 10 and rows[1] TRAVELLING with 90.
  std::optional<ExpenseVoucher> v = readExpenseVoucher(session_, unq);
  ASSERT_TRUE(deleteExpenseRow(session_, unq, v->rows[0].eunq).saved());
  std::vector<EmployeePosted> rows = posted("lgr", voucherPostingKey(unq));
  ASSERT_EQ(rows.size(), 2u) << "the row's head goes from the ledger at once";
  // The employee's credit is worked out again, from 100 down to 90, leaving it balanced against
  // the one remaining head.
  EXPECT_EQ(rows[0].amt, Amount::rupees(90));
  // Removing the last row takes the employee's row out of the ledger too. This differs from a
  // voucher saved with all amounts zero, which keeps the employee row with 0.
  ASSERT_TRUE(deleteExpenseRow(session_, unq, v->rows[1].eunq).saved());
  EXPECT_TRUE(posted("lgr", voucherPostingKey(unq)).empty());
  // A new voucher already carries both expense heads, so adding X00001 to it is a duplicate.
  EXPECT_EQ(addExpenseHead(session_, newVoucher("20240616", "E00001"), "X00001").refusal, kHeadAlreadyEntered);
}

TEST_F(EmployeeSheets, ANewVoucherWithoutAnEmployeeIsRefused) {
  EXPECT_EQ(saveExpenseHeader(session_, "", "20240615", "").refusal, kNoEmployees);
  // The refusal must come before any row is added to the voucher table.
  EXPECT_EQ(visible("tempex"), 0u);
}

// ---- Recreate Ledger

TEST_F(EmployeeSheets, ARebuildLeavesAdvanceAndExpenseRowsAsSaved) {
  // The saves run under branch 000002, paid from C02, and the rebuild later under 000000. A
  // rebuild that took the branch or the book from the current login would give different rows.
  session_.globals().branchcode = "000002";
  book("C02", "CASH BRANCH", "000002");
  const std::string s1 = newSheet("20240610");
  const std::string s2 = newSheet("20240611");
  saveAdvances(s1, {{"E00001", "300"}, {"E00002", "200"}});
  saveAdvances(s2, {{"E00002", "150"}});
  const std::string v = newVoucher("20240615", "E00002");
  saveAmounts(v, {{"X00001", "120"}, {"X00002", "80"}});
  // Snapshots from before the rebuild. As the comparison covers the keys, the rebuild must give
  // each advance its old cash key again and not merely the same amount.
  const auto cash1 = posted("tcbl", sheetPostingKey(s1)), cash2 = posted("tcbl", sheetPostingKey(s2));
  const auto led1 = posted("lgr", sheetPostingKey(s1)), led2 = posted("lgr", sheetPostingKey(s2));
  const auto exp = posted("lgr", voucherPostingKey(v));
  // A stray advance of a sheet no longer there goes with the wipe.
  table("tcbl").appendRecord({{"unq", Value("000077")}, {"f_mbook", Value("C01")}, {"f_mas", Value("E00001")},
                              {"date", Value("20240701")}, {"amt", Value(std::string("-9.00"))},
                              {"pstunq", Value("SAL000099")}});
  table("tcbl").flush();
  session_.globals().branchcode = "000000";  // the rebuilding login's
  const posting::RebuildResult r = posting::recreateLedger(session_, "reclgr");
  ASSERT_TRUE(r.done) << r.refusal;
  EXPECT_EQ(r.counts.refused, 0) << r.counts.firstRefusal;
  // Only the two real sheets are counted; the stray SAL000099 row has no sheet behind it.
  EXPECT_EQ(r.counts.advanceSheets, 2);
  EXPECT_EQ(r.counts.expenseVouchers, 1);
  EXPECT_EQ(posted("tcbl", sheetPostingKey(s1)), cash1);
  EXPECT_EQ(posted("tcbl", sheetPostingKey(s2)), cash2);
  EXPECT_EQ(posted("lgr", sheetPostingKey(s1)), led1);
  EXPECT_EQ(posted("lgr", sheetPostingKey(s2)), led2);
  EXPECT_EQ(posted("lgr", voucherPostingKey(v)), exp);
  EXPECT_EQ(cash1[0].branch, "000002");
  EXPECT_TRUE(posted("tcbl", "SAL000099").empty());
  // The cash book's side of an advance is its cash row: the ledger less
  // the cash book is zero.
  EXPECT_EQ(ledgerSum(), sumOf("tcbl"));
}

TEST_F(EmployeeSheets, ARebuildOverLastYearsSheetsAddsNothingOutsideTheYear) {
  // The year end copies the sheet and voucher tables whole: last year's
  // rows stand beside this year's.
  table("tatt").appendRecord({{"unq", Value("000001")}, {"eunq", Value("000000001")}, {"f_mas", Value("E00001")},
                              {"date", Value("20240315")}, {"advance", Value(std::string("400.00"))},
                              {"present", Value(1.0)}});
  table("tatt").flush();
  table("tempex").appendRecord({{"unq", Value("000001")}, {"eunq", Value("000000001")}, {"f_mas", Value("E00001")},
                                {"f_expac", Value("X00001")}, {"date", Value("20240320")},
                                {"amt", Value(std::string("60.00"))}});
  table("tempex").flush();
  // Key 000001 is already taken by last year's row, so this sheet has to get another one;
  // otherwise the checks for 000001 below would find its advance.
  const std::string unq = newSheet("20240610");
  saveAdvances(unq, {{"E00002", "100"}});
  // The second round shows that a rebuild replaces its own rows: one advance must still give one
  // cash row, not two.
  for (int round = 0; round < 2; ++round) {
    const posting::RebuildResult r = posting::recreateLedger(session_, "reclgr");
    ASSERT_TRUE(r.done) << r.refusal;
  }
  EXPECT_TRUE(posted("tcbl", sheetPostingKey("000001")).empty());
  EXPECT_TRUE(posted("lgr", sheetPostingKey("000001")).empty());
  EXPECT_TRUE(posted("lgr", voucherPostingKey("000001")).empty());
  EXPECT_EQ(posted("tcbl", sheetPostingKey(unq)).size(), 1u);
  // The total over all keys shows that last year's 400.00 did not come back under some other
  // posting key either.
  EXPECT_EQ(visible("tcbl"), 1u);
}

}  // namespace
}  // namespace orv::programs::employees
