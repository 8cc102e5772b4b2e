#pragma once
// The employees' daily work chart (`tatt`, one sheet a date, one row an
// employee, menu id `empatt`) with the advances paid on it, and their
// expense vouchers (`tempex`, one row an expense head, menu id `empexp`).
//
// A sheet's advances are cash payments: per advance one cash-book row
// "ADVANCE PAID " under a voucher key of its own and its ledger mirror
// keyed book code + that key, both carrying the posting key "SAL" + the
// sheet's key. A voucher posts to the ledger only, under book "EXP": the
// employee credited with its total, each head debited, posting key "EXP" +
// the voucher's key. Every save, row delete and sheet or voucher delete
// writes the table and replaces the postings in one unit: the old rows go
// by their posting key first, so the postings always follow the stored
// rows. Keys are drawn under the table's lock (and the cash-book keys
// under the `tcbl` lock), so two seats never draw one.
//
// Employees are the salary accounts (`salaryac`) not resigned; expense
// heads the other accounts whose schedule code begins with "C" or "D".
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "programs/posting/posting_plan.h"

namespace orv::programs::employees {

inline constexpr const char* kSheetMenu = "empatt";
inline constexpr const char* kExpenseMenu = "empexp";
inline constexpr const char* kNoEmployees =
    "There Are No Salary Account Found, Please Create Salry Account in Account Master";
inline constexpr const char* kDuplicateDate = "Duplicate Date Entry";
inline constexpr const char* kEmployeeAlreadyEntered = "Employee Name Already Entered";
inline constexpr const char* kHeadAlreadyEntered = "Expenses Head Already Entered";
inline constexpr const char* kDateNotFound = "Entered Date Not Found";
inline constexpr const char* kNotAuthorized = "You are not authorized";
inline constexpr const char* kAdvanceNarration = "ADVANCE PAID ";
inline constexpr const char* kExpenseNarration = "EXPENSES PAID";
inline constexpr const char* kExpenseHeadNarration = "EXPENSES PAID ";
inline constexpr const char* kExpenseBook = "EXP";
inline constexpr const char* kExpenseLedgerKey = "  EXP";

// An account offered by the screens' lists.
struct EmployeeAccount {
  std::string code, name, city;
};
// The salary accounts not resigned, by name.
std::vector<EmployeeAccount> employeeAccounts(Session& session);
// The accounts not marked as salary accounts whose schedule code begins
// with "C" or "D", by name.
std::vector<EmployeeAccount> expenseHeads(Session& session);

// ---- the work chart

struct SheetRow {
  std::string eunq, employee, name;
  int present = 0;
  Amount advance;
  long calls = 0;
  std::string loc[4], work[4];
};

struct Sheet {
  std::string unq, date;  // date yyyymmdd
  bool sunday = false, holiday = false;
  int dow = 0;  // 1 Sunday .. 7 Saturday
  std::vector<SheetRow> rows;  // in employee-code order
};

// Present: any location or work holds something other than blanks, or the
// advance or the calls are not zero.
bool presentByRule(const SheetRow& row);

// "SAL" + the sheet's key.
std::string sheetPostingKey(const std::string& unq);

// The plan of a sheet's advances in `book` and `branch`: its old rows go by
// its posting key, then per row with an advance (in row order) a payment of
// the advance's magnitude under `voucherKeys[i]` (the i-th advance's key)
// and its ledger mirror. A sheet without advances only removes. A missing
// book refuses the plan (refusalOf).
posting::PostingPlan planAdvances(const Sheet& sheet, const std::string& book, const std::string& branch,
                                  const std::vector<std::string>& voucherKeys);
// How many voucher keys planAdvances takes for `sheet`.
std::size_t advancesOf(const Sheet& sheet);

struct SheetEntry {
  std::string unq, date;
};
// One entry per sheet, by date.
std::vector<SheetEntry> sheetList(Session& session);
// The stored sheet `unq` with its employees' names; nullopt when none.
std::optional<Sheet> readSheet(Session& session, const std::string& unq);

// What a save says: the key saved, or the refusal (nothing written).
struct EmployeeSave {
  std::string unq;
  std::string refusal;
  bool rightsRefused = false;
  bool saved() const { return refusal.empty() && !rightsRefused; }
};

// The sheet screen's save: a new sheet (`unq` blank; right "136") gets a
// key and one row per employee by name; a changed one (right "146") takes
// the date and holiday flag on every row. Either way every row is marked
// present. Refused: a date outside the open year, a date of another sheet
// (kDuplicateDate), a new sheet with no employee (kNoEmployees).
EmployeeSave saveSheetDate(Session& session, const std::string& unq, const std::string& date, bool holiday);

// One more employee on sheet `unq` (right "136"), dated as the sheet;
// refused when the employee has a row (kEmployeeAlreadyEntered).
EmployeeSave addSheetEmployee(Session& session, const std::string& unq, const std::string& employee);

// The grid's save (right "146"): each row of `sheet` written to its stored
// row by `eunq` (present by the rule, the advance's magnitude), then the
// sheet's advances posted again in the cash book postingCashBook chooses
// for the working branch. Refused: a figure or text that its field cannot
// take, no cash book for advances to be paid from.
EmployeeSave saveSheet(Session& session, const Sheet& sheet);

// Deletes one row (right "1") and posts its sheet's advances again.
EmployeeSave deleteSheetRow(Session& session, const std::string& unq, const std::string& eunq);
// Deletes a sheet's rows and its advance rows (right "1").
EmployeeSave deleteSheet(Session& session, const std::string& unq);

// What a cell of the grid cannot hold: an advance beyond N12.2, calls
// beyond 4 digits, a location or work beyond 30 characters. Blank when the
// row can be stored.
std::string sheetRowFault(const SheetRow& row);

// The advances of every sheet dated from `yearBegin` to `yearEnd`, as the
// rebuild posts them: each sheet in the branch and book of the rows it
// replaces and each advance under the key its cash-book row has (a sheet
// with no rows yet: `fallbackBranch`, the book postingCashBook chooses,
// new keys after the highest of `tcbl`). Reads only.
std::vector<posting::PostingPlan> planAdvanceSheets(Session& session, const std::string& yearBegin,
                                                    const std::string& yearEnd, const std::string& fallbackBranch);

// ---- expense vouchers

struct ExpenseRow {
  std::string eunq, head, name;
  Amount amount;
};

struct ExpenseVoucher {
  std::string unq, date, employee;
  std::vector<ExpenseRow> rows;  // in entry order
};

// "EXP" + the voucher's key.
std::string voucherPostingKey(const std::string& unq);

// The ledger plan of a voucher in `branch`: its old rows go by its posting
// key; the employee credited with the sum of the magnitudes ("C", or "D"
// when that is 0) and each head of a non-zero amount debited. A voucher
// without rows only removes.
posting::PostingPlan planExpenses(const ExpenseVoucher& voucher, const std::string& branch);

struct ExpenseEntry {
  std::string unq, date, employee;
};
// One entry per voucher, by date (then key).
std::vector<ExpenseEntry> expenseList(Session& session);
std::optional<ExpenseVoucher> readExpenseVoucher(Session& session, const std::string& unq);

// The voucher screen's save: a new voucher (`unq` blank; right "136") gets
// a key and one row per expense head by name; a changed one (right "146")
// takes the date and employee on every row. Refused: a date outside the
// open year, no employee, no expense head (kNoEmployees).
EmployeeSave saveExpenseHeader(Session& session, const std::string& unq, const std::string& date,
                               const std::string& employee);
// One more head on voucher `unq` (right "136"); refused when it has one
// (kHeadAlreadyEntered).
EmployeeSave addExpenseHead(Session& session, const std::string& unq, const std::string& head);
// The grid's save (right "146"): each amount's magnitude written by `eunq`,
// then the voucher posted again in the working branch. Refused: an amount
// beyond N12.2.
EmployeeSave saveExpenses(Session& session, const ExpenseVoucher& voucher);
EmployeeSave deleteExpenseRow(Session& session, const std::string& unq, const std::string& eunq);
EmployeeSave deleteExpenseVoucher(Session& session, const std::string& unq);

// Every voucher dated from `yearBegin` to `yearEnd` as the rebuild posts it,
// in the branch of the rows it replaces (none yet: `fallbackBranch`).
std::vector<posting::PostingPlan> planExpenseVouchers(Session& session, const std::string& yearBegin,
                                                      const std::string& yearEnd, const std::string& fallbackBranch);

}  // namespace orv::programs::employees
