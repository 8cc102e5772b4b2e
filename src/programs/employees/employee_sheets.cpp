/*
 * Keeps two kinds of employee papers, the dated work sheet (`tatt`) and the expense voucher
 * (`tempex`), and turns their figures into ledger and cash-book postings. Both are stored flat:
 * rows sharing one `unq` make up a paper, and the heading fields are repeated on its rows. A
 * heading save creates the rows, one per employee or expense head, and a later save fills in the
 * figures and posts them. Saving figures or deleting rows reads the paper back from the table,
 * builds a PostingPlan under a key made from `unq`, and commits table and postings together. The
 * last function of each half builds the same plans for a whole year without applying them.
 */
#include "programs/employees/employee_sheets.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "data/company_globals.h"
#include "data/open_year.h"
#include "data/rights.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "engine/workspace.h"
#include "lib/date.h"
#include "lib/locks.h"
#include "programs/lines/line_save.h"
#include "programs/posting/cash_book.h"
#include "programs/posting/posting_input.h"
#include "programs/posting/table_access.h"

namespace orv::programs::employees {
namespace {

using engine::Record;
using engine::Table;
using engine::Value;
using posting::CashRow;
using posting::LedgerRow;
using posting::PostingPlan;
namespace detail = posting::detail;

std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }

// The largest N12.2 figure, and the widths of the sheet's fields.
constexpr std::int64_t kLargestPaise = 99999999999;  // 999999999.99
constexpr long kLargestCalls = 9999;
constexpr std::size_t kTextWidth = 30;
constexpr const char* kAmountTooLarge = "Amount beyond 999999999.99 not acceptable";

Table* optionalTable(Session& session, const char* alias) { return session.workspace().byAlias(alias); }

std::string nameOf(Table& mas, const std::string& code) {
  std::string name;
  // A blank code is answered without a search, and a code not found also gives a blank name.
  // Returning false from the callback stops at the first match.
  if (trimmed(code).empty()) return name;
  detail::KeepPlace keep(mas);
  detail::eachWith(mas, "code", code, [&](const Record& r) {
    name = r.trimmed("name");
    return false;
  });
  return name;
}

std::vector<EmployeeAccount> accountsWhere(Session& session, const std::function<bool(const Record&)>& keep) {
  std::vector<EmployeeAccount> out;
  Table& mas = detail::openTable(session, "mas");
  detail::KeepPlace place(mas);
  mas.setOrder("");
  for (mas.goTop(); !mas.eof(); mas.skip()) {
    const Record r = mas.record();
    if (r.trimmed("code").empty() || !keep(r)) continue;
    out.push_back({r.trimmed("code"), r.trimmed("name"), r.trimmed("city")});
  }
  // Sorted by name for display, with the code deciding between equal names, so two accounts called
  // alike keep a fixed order.
  std::stable_sort(out.begin(), out.end(), [](const EmployeeAccount& a, const EmployeeAccount& b) {
    return std::tie(a.name, a.code) < std::tie(b.name, b.code);
  });
  return out;
}

// 1 Sunday .. 7 Saturday; 0 for no date.
int dayOfWeek(const std::string& date) { return Date::fromStored(date).weekday() + 1; }

EmployeeSave rightsRefusal() {
  EmployeeSave s;
  s.rightsRefused = true;
  s.refusal = kNotAuthorized;
  return s;
}
EmployeeSave refused(std::string message) {
  EmployeeSave s;
  s.refusal = std::move(message);
  return s;
}
bool allowed(Session& session, const char* menu, const char* level) {
  return data::getrights(session, data::companyGlobals(session).usercd, menu, level);
}

// The record numbers of the rows of one sheet or voucher.
std::vector<std::uint32_t> rowsOf(Table& t, const std::string& unq) {
  return detail::recordsWith(t, "unq", unq, [](const Record&) { return true; });
}

// A new sheet passes a blank `unq`, so a row of a numbered sheet with this date counts as a clash.
// An existing sheet skips its own rows and can therefore be saved again under its own date.
bool dateOfAnotherSheet(Table& tatt, const std::string& date, const std::string& unq) {
  detail::KeepPlace keep(tatt);
  tatt.setOrder("");
  for (tatt.goTop(); !tatt.eof(); tatt.skip())
    if (tatt.trimmed("date") == date && tatt.trimmed("unq") != trimmed(unq)) return true;
  return false;
}

// A new row key of `t` (nine digits), drawn under the caller's lock.
std::string newRowKey(Table& t) {
  const std::optional<std::string> key = lines::drawKey(t, "eunq", 9);
  // Running out of row keys throws instead of returning a refusal, and the caller's unit is left
  // without its commit.
  if (!key) throw std::runtime_error("the row keys of " + t.path() + " are used up");
  return *key;
}

SheetRow sheetRowOf(const Record& r) {
  SheetRow row;
  row.eunq = r.trimmed("eunq");
  row.employee = r.trimmed("f_mas");
  row.present = static_cast<int>(r.number("present"));
  row.advance = Amount::ofStored(r.text("advance"));
  row.calls = static_cast<long>(r.number("nocalls"));
  const char* locs[4] = {"loc1", "loc2", "loc3", "loc4"};
  const char* works[4] = {"w1", "w2", "w3", "w4"};
  for (int i = 0; i < 4; ++i) {
    // Only trailing blanks are cut from the texts, so an indent typed by the user survives reading
    // and saving.
    row.loc[i] = std::string(engine::trimRight(r.text(locs[i])));
    row.work[i] = std::string(engine::trimRight(r.text(works[i])));
  }
  return row;
}

// The stored sheet, its rows in employee-code order (names left blank).
std::optional<Sheet> storedSheet(Table& tatt, const std::string& unq) {
  detail::KeepPlace keep(tatt);
  std::optional<Sheet> out;
  detail::eachWith(tatt, "unq", unq, [&](const Record& r) {
    // The heading is taken from the first row met. That is enough because saveSheetDate and
    // addSheetEmployee write the same date, day and holiday to the rows of a sheet.
    if (!out) {
      out.emplace();
      out->unq = r.trimmed("unq");
      out->date = r.trimmed("date");
      out->sunday = r.logical("sunday");
      out->holiday = r.logical("holiday");
      out->dow = static_cast<int>(r.number("dow"));
    }
    out->rows.push_back(sheetRowOf(r));
    return true;
  });
  if (out)
    std::stable_sort(out->rows.begin(), out->rows.end(), [](const SheetRow& a, const SheetRow& b) {
      // The order matters beyond display: planAdvances hands out the cash-book keys in row order,
      // and planAdvanceSheets lines up its saved keys the same way.
      return std::tie(a.employee, a.eunq) < std::tie(b.employee, b.eunq);
    });
  return out;
}

// Posts the stored sheet `unq` again (its rows gone: its postings only go),
// under the locks of the ledger tables, the cash-book keys drawn under
// the `tcbl` lock. The caller runs the unit. Returns the refusal.
std::string postSheet(Session& session, Table& tatt, const std::string& unq) {
  Sheet sheet;
  // When the last row has been deleted there is no stored sheet. The empty one used instead
  // carries just the key, and planAdvances makes a plan from it that only removes.
  if (std::optional<Sheet> stored = storedSheet(tatt, unq)) sheet = std::move(*stored);
  sheet.unq = trimmed(unq);
  const std::string branch = session.globals().branchcode;
  // The cash book is looked up only when there is an advance to pay, so a sheet of places and
  // calls can be saved without one.
  const std::string book = advancesOf(sheet) == 0 ? std::string() : posting::postingCashBook(session, branch);
  Table& lgr = detail::openTable(session, "lgr");
  Table& olgr = detail::openTable(session, "olgr");
  Table& tcbl = detail::openTable(session, "tcbl");
  // The order applyPlan takes them in.
  TableLock lgrLock(session, lgr), olgrLock(session, olgr), cashLock(session, tcbl);
  const PostingPlan plan = planAdvances(sheet, book, branch, posting::nextVoucherKeys(tcbl, advancesOf(sheet)));
  // A refused plan returns before applyPlan, so the old postings stand and the caller leaves its
  // unit uncommitted.
  if (std::string refusal = posting::refusalOf(plan); !refusal.empty()) return refusal;
  posting::applyPlan(session, plan);
  return {};
}

ExpenseRow expenseRowOf(const Record& r) {
  // The head's name stays blank here because posting has no use for it; readExpenseVoucher fills
  // it in for display.
  return {r.trimmed("eunq"), r.trimmed("f_expac"), "", Amount::ofStored(r.text("amt"))};
}

// The stored voucher, its rows in entry order (row key).
std::optional<ExpenseVoucher> storedVoucher(Table& tempex, const std::string& unq) {
  detail::KeepPlace keep(tempex);
  std::optional<ExpenseVoucher> out;
  detail::eachWith(tempex, "unq", unq, [&](const Record& r) {
    if (!out) {
      out.emplace();
      out->unq = r.trimmed("unq");
    }
    out->rows.push_back(expenseRowOf(r));
    return true;
  });
  if (!out) return out;
  std::stable_sort(out->rows.begin(), out->rows.end(),
                   [](const ExpenseRow& a, const ExpenseRow& b) { return a.eunq < b.eunq; });
  // Employee and date are those of the first row.
  detail::eachWith(tempex, "eunq", out->rows.front().eunq, [&](const Record& r) {
    if (r.trimmed("unq") != out->unq) return true;
    out->employee = r.trimmed("f_mas");
    out->date = r.trimmed("date");
    return false;
  });
  return out;
}

// Works like postSheet but without a cash book: an expense voucher moves no cash, it sets spending
// against advances already paid. With no rows left the voucher is empty and its plan just removes
// the earlier postings.
std::string postVoucher(Session& session, Table& tempex, const std::string& unq, const std::string& branch) {
  ExpenseVoucher voucher;
  if (std::optional<ExpenseVoucher> stored = storedVoucher(tempex, unq)) voucher = std::move(*stored);
  voucher.unq = trimmed(unq);
  const PostingPlan plan = planExpenses(voucher, branch);
  if (std::string refusal = posting::refusalOf(plan); !refusal.empty()) return refusal;
  posting::applyPlan(session, plan);
  return {};
}

// The branch of the first ledger row of each posting key beginning `prefix`.
std::map<std::string, std::string> ledgerBranches(Session& session, const std::string& prefix) {
  std::map<std::string, std::string> out;
  Table& lgr = detail::openTable(session, "lgr");
  detail::KeepPlace keep(lgr);
  lgr.setOrder("");
  for (lgr.goTop(); !lgr.eof(); lgr.skip()) {
    const Record r = lgr.record();
    const std::string key = r.trimmed("pstunq");
    // rfind from position 0 is a begins-with test. emplace leaves an existing entry alone, which
    // is what makes the first ledger row of a key decide its branch.
    if (key.rfind(prefix, 0) == 0) out.emplace(key, r.trimmed("f_mbrnch"));
  }
  return out;
}

// The dates are year-month-day text, so comparing them as strings compares them in time. Both ends
// belong to the year, a blank bound leaves that side open, and a blank date lies in no year.
bool inYear(const std::string& date, const std::string& begin, const std::string& end) {
  return !date.empty() && (begin.empty() || date >= begin) && (end.empty() || date <= end);
}

// Deletes row `eunq` of sheet or voucher `unq` (blank: all its rows) after
// the delete right, and posts what is left again by `post`, in one unit
// under the table's lock. Nothing changes when `post` refuses.
EmployeeSave deleteAndPost(Session& session, const char* menu, const char* alias, const std::string& unq,
                           const std::string& eunq, const std::function<std::string(Table&)>& post) {
  if (!allowed(session, menu, "1")) return rightsRefusal();
  Table& t = detail::openTable(session, alias);
  detail::KeepPlace keep(t);
  engine::Unit unit(t);
  TableLock lock(session, t);
  // The record numbers are collected before the first deletion, so the search does not run over
  // rows that are changing. For a single row the paper's `unq` must match too, and a row key from
  // another paper ends as "Entry Not Found".
  const std::vector<std::uint32_t> rows =
      trimmed(eunq).empty()
          ? rowsOf(t, unq)
          : detail::recordsWith(t, "eunq", eunq, [&](const Record& r) { return r.trimmed("unq") == trimmed(unq); });
  if (rows.empty()) return refused("Entry Not Found");
  for (std::uint32_t r : rows) {
    t.go(r);
    t.deleteRecord();
  }
  // The deletions are already made when `post` runs, so it reads the paper as it will be and posts
  // the remaining rows. A refusal returns before the commit.
  if (std::string refusal = post(t); !refusal.empty()) return refused(refusal);
  unit.commit();
  EmployeeSave out;
  out.unq = trimmed(unq);
  return out;
}

}  // namespace

// Used when a new sheet is laid out. Someone marked resigned gets no row on later sheets, while
// rows on earlier sheets stay as they are.
std::vector<EmployeeAccount> employeeAccounts(Session& session) {
  return accountsWhere(session, [](const Record& r) { return r.logical("salaryac") && !r.logical("resigned"); });
}

// A head is a non-salary account whose schedule begins with C or D. An employee's account under
// such a schedule is therefore no expense head, nor is an account without a schedule.
std::vector<EmployeeAccount> expenseHeads(Session& session) {
  return accountsWhere(session, [](const Record& r) {
    const std::string schedule = r.trimmed("f_msch");
    return !r.logical("salaryac") && !schedule.empty() && (schedule[0] == 'C' || schedule[0] == 'D');
  });
}

// ---- the work chart

bool presentByRule(const SheetRow& row) {
  for (int i = 0; i < 4; ++i)
    if (!trimmed(row.loc[i]).empty() || !trimmed(row.work[i]).empty()) return true;
  return !row.advance.isZero() || row.calls != 0;
}

// The prefix keeps sheets and vouchers apart in the ledger, since both are numbered with six-digit
// keys: sheet 000123 posts as SAL000123 and voucher 000123 as EXP000123.
std::string sheetPostingKey(const std::string& unq) { return "SAL" + trimmed(unq); }

// Gives the number of cash-book keys planAdvances will use up. Both must keep the same test for a
// zero advance, or the plan refuses itself over the count.
std::size_t advancesOf(const Sheet& sheet) {
  return static_cast<std::size_t>(
      std::count_if(sheet.rows.begin(), sheet.rows.end(), [](const SheetRow& r) { return !r.advance.isZero(); }));
}

// Builds the postings of one sheet without touching a table. Each non-zero advance takes the next
// voucher key and gives one cash row and one ledger row of the same amount, tied together by that
// key.
PostingPlan planAdvances(const Sheet& sheet, const std::string& book, const std::string& branch,
                         const std::vector<std::string>& voucherKeys) {
  PostingPlan plan;
  plan.key = sheetPostingKey(sheet.unq);
  plan.date = trimmed(sheet.date);
  plan.branch = branch;
  // The plan covers the ledger and cash rows standing under the sheet's posting key, so saving a
  // sheet again replaces its earlier postings instead of adding to them.
  plan.ledgerByPstunq.all = true;
  plan.cashByPstunq.all = true;
  std::size_t next = 0;
  for (const SheetRow& row : sheet.rows) {
    if (row.advance.isZero()) continue;
    // Too few keys must not read past the end of the list. The blank key used here does not reach
    // the books, because the count check below then refuses the plan.
    const std::string key = next < voucherKeys.size() ? voucherKeys[next] : std::string();
    ++next;
    // Money paid out is negative in both books whatever sign the row carries: 500.00 and -500.00
    // both give -500.00.
    const Amount paid = -row.advance.magnitude();
    CashRow cash;
    cash.book = trimmed(book);
    cash.account = trimmed(row.employee);
    cash.label = "Employee A/c";
    cash.amt = paid;
    cash.desa = kAdvanceNarration;
    cash.unq = key;
    plan.cash.push_back(std::move(cash));
    LedgerRow ledger;
    ledger.account = trimmed(row.employee);
    ledger.label = "Employee A/c";
    ledger.amt = paid;
    ledger.cd = "D";
    ledger.desa = kAdvanceNarration;
    ledger.f_mbook = trimmed(book);
    ledger.pstunq = plan.key;
    // The ledger row's key is the cash book's code fitted to three characters followed by the
    // voucher key, so it must be rebuilt whenever the book changes.
    ledger.unq = engine::fitText(trimmed(book), 3) + key;
    plan.ledger.push_back(std::move(ledger));
  }
  // Two advances with one key, or with three, refuse the plan. A sheet without advances is not
  // refused, whatever the list holds.
  if (next > 0 && next != voucherKeys.size())
    plan.refusal = "Sheet " + trimmed(sheet.unq) + ": " + std::to_string(next) + " advances but " +
                   std::to_string(voucherKeys.size()) + " cash book keys";
  plan.removesOnly = plan.ledger.empty();
  return plan;
}

std::vector<SheetEntry> sheetList(Session& session) {
  std::vector<SheetEntry> out;
  Table* tatt = optionalTable(session, "tatt");
  if (tatt == nullptr) return out;
  detail::KeepPlace keep(*tatt);
  tatt->setOrder("");
  std::map<std::string, std::string> dateOf;
  // A sheet has one row per employee, and emplace keeps the date of the first row met, which
  // reduces the table to one entry per sheet.
  for (tatt->goTop(); !tatt->eof(); tatt->skip()) dateOf.emplace(tatt->trimmed("unq"), tatt->trimmed("date"));
  for (const auto& [unq, date] : dateOf) out.push_back({unq, date});
  std::stable_sort(out.begin(), out.end(),
                   [](const SheetEntry& a, const SheetEntry& b) { return std::tie(a.date, a.unq) < std::tie(b.date, b.unq); });
  return out;
}

// Adds the employee names that storedSheet leaves blank. A blank key, a missing table and an
// unknown sheet all come back as no value.
std::optional<Sheet> readSheet(Session& session, const std::string& unq) {
  Table* tatt = optionalTable(session, "tatt");
  if (tatt == nullptr || trimmed(unq).empty()) return std::nullopt;
  std::optional<Sheet> sheet = storedSheet(*tatt, unq);
  if (sheet) {
    Table& mas = detail::openTable(session, "mas");
    for (SheetRow& r : sheet->rows) r.name = nameOf(mas, r.employee);
  }
  return sheet;
}

// With a blank `unq` it numbers a new sheet and lays out a row for each current employee;
// otherwise it changes the heading of an existing one. It posts nothing itself.
EmployeeSave saveSheetDate(Session& session, const std::string& unq, const std::string& date, bool holiday) {
  const bool add = trimmed(unq).empty();
  if (!allowed(session, kSheetMenu, add ? "136" : "146")) return rightsRefusal();
  const data::CompanyGlobals& g = data::companyGlobals(session);
  if (std::string refusal = data::openYearDateRefusal(g, trimmed(date)); !refusal.empty()) return refused(refusal);
  Table& tatt = detail::openTable(session, "tatt");
  detail::KeepPlace keep(tatt);
  engine::Unit unit(tatt);
  TableLock lock(session, tatt);
  // The date is checked under the table lock, which is held to the end, so two sessions cannot
  // both find the same day free and each add a sheet for it.
  if (dateOfAnotherSheet(tatt, trimmed(date), unq)) return refused(kDuplicateDate);
  const int dow = dayOfWeek(trimmed(date));
  // These fields go to the rows of the sheet alike, because a sheet has no separate heading
  // record. Day 1 is Sunday, so a Wednesday stores `dow` 4 and `sunday` false. Presence starts at
  // 1 and is worked out anew from the row's contents in saveSheet.
  std::vector<std::pair<std::string, Value>> shared = {{"date", Value(trimmed(date))},
                                                       {"sunday", Value(dow == 1)},
                                                       {"holiday", Value(holiday)},
                                                       {"dow", Value(static_cast<double>(dow))},
                                                       {"present", Value(1.0)}};
  EmployeeSave out;
  if (add) {
    const std::vector<EmployeeAccount> staff = employeeAccounts(session);
    if (staff.empty()) return refused(kNoEmployees);
    const std::optional<std::string> key = lines::drawKey(tatt, "unq", 6);
    if (!key) return refused("No more sheets can be numbered (the keys are used up)");
    for (const EmployeeAccount& e : staff) {
      auto values = shared;
      // The rows share the sheet's key, and each has its own row key, by which saveSheet and the
      // row deletion find it again.
      values.insert(values.begin(), {{"unq", Value(*key)}, {"eunq", Value(newRowKey(tatt))}, {"f_mas", Value(e.code)}});
      tatt.appendRecord(values);
    }
    out.unq = *key;
  } else {
    const std::vector<std::uint32_t> rows = rowsOf(tatt, unq);
    if (rows.empty()) return refused("Sheet Not Found");
    for (std::uint32_t r : rows) {
      tatt.go(r);
      // Only the shared fields are replaced, so advances, calls, places and work texts already
      // entered stay on their rows.
      tatt.replace(shared);
    }
    out.unq = trimmed(unq);
  }
  unit.commit();
  return out;
}

EmployeeSave addSheetEmployee(Session& session, const std::string& unq, const std::string& employee) {
  if (!allowed(session, kSheetMenu, "136")) return rightsRefusal();
  Table& tatt = detail::openTable(session, "tatt");
  detail::KeepPlace keep(tatt);
  engine::Unit unit(tatt);
  TableLock lock(session, tatt);
  const std::optional<Sheet> sheet = storedSheet(tatt, unq);
  if (!sheet) return refused("Sheet Not Found");
  // One row per employee is a rule other code leans on: planAdvanceSheets looks up the saved cash
  // rows of a sheet by employee and keeps one for each.
  for (const SheetRow& r : sheet->rows)
    if (r.employee == trimmed(employee)) return refused(kEmployeeAlreadyEntered);
  // The heading is copied from the stored sheet so that the new row agrees with the others. It
  // starts as absent with no advance, so there is nothing to post yet.
  tatt.appendRecord({{"unq", Value(sheet->unq)},
                     {"eunq", Value(newRowKey(tatt))},
                     {"f_mas", Value(trimmed(employee))},
                     {"date", Value(sheet->date)},
                     {"sunday", Value(sheet->sunday)},
                     {"holiday", Value(sheet->holiday)},
                     {"dow", Value(static_cast<double>(sheet->dow))},
                     {"present", Value(0.0)}});
  unit.commit();
  EmployeeSave out;
  out.unq = sheet->unq;
  return out;
}

std::string sheetRowFault(const SheetRow& row) {
  if (row.advance.magnitude().paise() > kLargestPaise) return kAmountTooLarge;
  if (row.calls < 0 || row.calls > kLargestCalls) return "Calls must lie from 0 to 9999";
  for (int i = 0; i < 4; ++i) {
    if (engine::trimRight(row.loc[i]).size() > kTextWidth) return "Location takes at most 30 characters";
    if (engine::trimRight(row.work[i]).size() > kTextWidth) return "Work takes at most 30 characters";
  }
  return {};
}

EmployeeSave saveSheet(Session& session, const Sheet& sheet) {
  if (!allowed(session, kSheetMenu, "146")) return rightsRefusal();
  // The rows are checked before the table is opened or locked, so a bad figure in the last row
  // stops the save before the first row is written.
  for (const SheetRow& r : sheet.rows)
    if (std::string fault = sheetRowFault(r); !fault.empty()) return refused(fault);
  Table& tatt = detail::openTable(session, "tatt");
  detail::KeepPlace keep(tatt);
  engine::Unit unit(tatt);
  TableLock lock(session, tatt);
  const char* locs[4] = {"loc1", "loc2", "loc3", "loc4"};
  const char* works[4] = {"w1", "w2", "w3", "w4"};
  for (const SheetRow& r : sheet.rows) {
    // A row is found by its own key and must also belong to this sheet, so a row key from another
    // sheet changes nothing.
    const std::vector<std::uint32_t> at =
        detail::recordsWith(tatt, "eunq", r.eunq, [&](const Record& row) { return row.trimmed("unq") == trimmed(sheet.unq); });
    if (at.empty()) continue;  // a row deleted meanwhile
    // The advance is stored without its sign; planAdvances makes it negative. Presence is worked
    // out from the row's contents, and the value passed in `present` is ignored.
    std::vector<std::pair<std::string, Value>> values = {
        {"advance", Value(r.advance.magnitude().text())},
        {"nocalls", Value(static_cast<double>(r.calls))},
        {"present", Value(presentByRule(r) ? 1.0 : 0.0)}};
    for (int i = 0; i < 4; ++i) {
      values.emplace_back(locs[i], Value(std::string(engine::trimRight(r.loc[i]))));
      values.emplace_back(works[i], Value(std::string(engine::trimRight(r.work[i]))));
    }
    tatt.go(at.front());
    tatt.replace(values);
  }
  // Posting reads the sheet back from the table, so stored rows missing from the caller's copy are
  // posted too, and the date and employees are the stored ones. Returning before the commit gives
  // up the row changes along with the postings.
  if (std::string refusal = postSheet(session, tatt, sheet.unq); !refusal.empty()) return refused(refusal);
  unit.commit();
  EmployeeSave out;
  out.unq = trimmed(sheet.unq);
  return out;
}

// The remaining advances are posted again after the deletion, with newly drawn cash-book keys. A
// blank `eunq` takes the whole sheet, as in deleteSheet.
EmployeeSave deleteSheetRow(Session& session, const std::string& unq, const std::string& eunq) {
  return deleteAndPost(session, kSheetMenu, "tatt", unq, eunq,
                       [&](Table& tatt) { return postSheet(session, tatt, unq); });
}

EmployeeSave deleteSheet(Session& session, const std::string& unq) {
  return deleteAndPost(session, kSheetMenu, "tatt", unq, {}, [&](Table& tatt) { return postSheet(session, tatt, unq); });
}

// Plans the year's sheets again from what is stored, in date order, reusing the voucher keys,
// books and branch their cash-book rows already have. It runs in two passes: the first finds the
// saved keys and counts the missing ones, the second fills the gaps and builds the plans.
std::vector<PostingPlan> planAdvanceSheets(Session& session, const std::string& yearBegin, const std::string& yearEnd,
                                           const std::string& fallbackBranch) {
  std::vector<PostingPlan> out;
  Table* tatt = optionalTable(session, "tatt");
  if (tatt == nullptr) return out;
  Table& tcbl = detail::openTable(session, "tcbl");
  struct Saved {
    std::string key, book, branch;
  };
  struct Pending {
    Sheet sheet;
    std::string branch, book;
    std::vector<Saved> saved;  // per advance, in row order; key blank: none yet
  };
  std::vector<Pending> pending;
  std::size_t wanted = 0;
  for (const SheetEntry& e : sheetList(session)) {
    if (!inYear(e.date, yearBegin, yearEnd)) continue;
    std::optional<Sheet> sheet = storedSheet(*tatt, e.unq);
    if (!sheet) continue;
    // The cash-book rows the sheet's save wrote, by employee.
    std::map<std::string, Saved> byEmployee;
    {
      detail::KeepPlace keep(tcbl);
      detail::eachWith(tcbl, "pstunq", sheetPostingKey(e.unq), [&](const Record& r) {
        byEmployee.emplace(r.trimmed("f_mas"), Saved{r.trimmed("unq"), r.trimmed("f_mbook"), r.trimmed("f_mbrnch")});
        return true;
      });
    }
    // `saved` gets one entry per non-zero advance, in row order, and the second pass relies on
    // that. With three advances and two cash rows found, the third entry is blank and `wanted`
    // goes up by one.
    Pending p{std::move(*sheet), {}, {}, {}};
    for (const SheetRow& r : p.sheet.rows) {
      if (r.advance.isZero()) continue;
      auto it = byEmployee.find(r.employee);
      p.saved.push_back(it == byEmployee.end() ? Saved{} : it->second);
      if (it == byEmployee.end()) ++wanted;
      else if (p.branch.empty()) p.branch = it->second.branch;
    }
    if (p.branch.empty()) p.branch = fallbackBranch;
    pending.push_back(std::move(p));
  }
  // The missing keys are drawn in one call for the whole year, and `nextFresh` runs on from sheet
  // to sheet, so no two advances share a new key.
  std::vector<std::string> fresh = posting::nextVoucherKeys(tcbl, wanted);
  std::size_t nextFresh = 0;
  for (Pending& p : pending) {
    const std::string chosen = p.saved.empty() ? std::string() : posting::postingCashBook(session, p.branch);
    std::vector<std::string> keys;
    for (Saved& s : p.saved) {
      // An advance without a cash row gets a new key and the branch's present book; one that has a
      // row keeps both its key and its book.
      if (s.key.empty()) {
        s.key = fresh[nextFresh++];
        s.book = chosen;
      }
      keys.push_back(s.key);
    }
    PostingPlan plan = planAdvances(p.sheet, chosen, p.branch, keys);
    // Each row keeps the book it was paid from.
    for (std::size_t i = 0; i < p.saved.size() && i < plan.cash.size(); ++i) {
      plan.cash[i].book = p.saved[i].book;
      plan.ledger[i].f_mbook = p.saved[i].book;
      plan.ledger[i].unq = engine::fitText(p.saved[i].book, 3) + p.saved[i].key;
    }
    out.push_back(std::move(plan));
  }
  return out;
}

// ---- expense vouchers

std::string voucherPostingKey(const std::string& unq) { return "EXP" + trimmed(unq); }

PostingPlan planExpenses(const ExpenseVoucher& voucher, const std::string& branch) {
  PostingPlan plan;
  plan.key = voucherPostingKey(voucher.unq);
  plan.date = trimmed(voucher.date);
  plan.branch = branch;
  plan.ledgerByPstunq.all = true;
  // A voucher whose rows were deleted has nothing to post, but its plan must still run to clear
  // the old ledger rows.
  if (voucher.rows.empty()) {
    plan.removesOnly = true;
    return plan;
  }
  Amount total;
  for (const ExpenseRow& r : voucher.rows) total += r.amount.magnitude();
  auto row = [&](const std::string& account, const char* label, const Amount& amt, const char* cd, const char* desa) {
    LedgerRow l;
    l.account = trimmed(account);
    l.label = label;
    l.amt = amt;
    l.cd = cd;
    l.desa = desa;
    // No cash book is involved, so the rows carry a fixed book and a fixed ledger key. What ties
    // them to the voucher is `pstunq`.
    l.f_mbook = kExpenseBook;
    l.pstunq = plan.key;
    l.unq = kExpenseLedgerKey;
    plan.ledger.push_back(std::move(l));
  };
  row(voucher.employee, "Employee A/c", total, total.positive() ? "C" : "D", kExpenseNarration);
  for (const ExpenseRow& r : voucher.rows)
    if (!r.amount.isZero()) row(r.head, "Expenses Head A/c", -r.amount.magnitude(), "D", kExpenseHeadNarration);
  return plan;
}

std::vector<ExpenseEntry> expenseList(Session& session) {
  std::vector<ExpenseEntry> out;
  Table* tempex = optionalTable(session, "tempex");
  if (tempex == nullptr) return out;
  detail::KeepPlace keep(*tempex);
  tempex->setOrder("");
  // Per voucher the employee and date of its first row.
  std::map<std::string, std::pair<std::string, ExpenseEntry>> first;
  for (tempex->goTop(); !tempex->eof(); tempex->skip()) {
    const Record r = tempex->record();
    ExpenseEntry e{r.trimmed("unq"), r.trimmed("date"), r.trimmed("f_mas")};
    // The lowest row key wins, whatever order the table is in: if 000000012 is met first,
    // 000000007 replaces it. storedVoucher picks its first row the same way, so list and voucher
    // show the same employee and date.
    auto [it, added] = first.try_emplace(e.unq, r.trimmed("eunq"), e);
    if (!added && r.trimmed("eunq") < it->second.first) it->second = {r.trimmed("eunq"), e};
  }
  for (const auto& [unq, entry] : first) out.push_back(entry.second);
  std::stable_sort(out.begin(), out.end(), [](const ExpenseEntry& a, const ExpenseEntry& b) {
    return std::tie(a.date, a.unq) < std::tie(b.date, b.unq);
  });
  return out;
}

// Fills in the head names for display on top of the stored voucher. A blank key, a missing table
// and an unknown voucher give no value.
std::optional<ExpenseVoucher> readExpenseVoucher(Session& session, const std::string& unq) {
  Table* tempex = optionalTable(session, "tempex");
  if (tempex == nullptr || trimmed(unq).empty()) return std::nullopt;
  std::optional<ExpenseVoucher> v = storedVoucher(*tempex, unq);
  if (v) {
    Table& mas = detail::openTable(session, "mas");
    for (ExpenseRow& r : v->rows) r.name = nameOf(mas, r.head);
  }
  return v;
}

// Lays out a new voucher with one row for each expense head, or changes date and employee on the
// rows of an existing one. The amounts are entered and posted afterwards through saveExpenses.
EmployeeSave saveExpenseHeader(Session& session, const std::string& unq, const std::string& date,
                               const std::string& employee) {
  const bool add = trimmed(unq).empty();
  if (!allowed(session, kExpenseMenu, add ? "136" : "146")) return rightsRefusal();
  const data::CompanyGlobals& g = data::companyGlobals(session);
  if (std::string refusal = data::openYearDateRefusal(g, trimmed(date)); !refusal.empty()) return refused(refusal);
  if (trimmed(employee).empty()) return refused(kNoEmployees);
  Table& tempex = detail::openTable(session, "tempex");
  detail::KeepPlace keep(tempex);
  engine::Unit unit(tempex);
  TableLock lock(session, tempex);
  const std::vector<std::pair<std::string, Value>> shared = {{"date", Value(trimmed(date))},
                                                             {"f_mas", Value(trimmed(employee))}};
  EmployeeSave out;
  if (add) {
    const std::vector<EmployeeAccount> heads = expenseHeads(session);
    if (heads.empty()) return refused(kNoEmployees);
    const std::optional<std::string> key = lines::drawKey(tempex, "unq", 6);
    if (!key) return refused("No more vouchers can be numbered (the keys are used up)");
    for (const EmployeeAccount& h : heads) {
      auto values = shared;
      values.insert(values.begin(), {{"unq", Value(*key)}, {"eunq", Value(newRowKey(tempex))}, {"f_expac", Value(h.code)}});
      // Each head starts at zero, so the user sees the full list of heads, and those left at zero
      // give no head row in the ledger.
      values.emplace_back("amt", Value(std::string("0.00")));
      tempex.appendRecord(values);
    }
    out.unq = *key;
  } else {
    const std::vector<std::uint32_t> rows = rowsOf(tempex, unq);
    if (rows.empty()) return refused("Voucher Not Found");
    for (std::uint32_t r : rows) {
      tempex.go(r);
      // Heads and amounts are not among the shared fields, so they survive a change of date or
      // employee.
      tempex.replace(shared);
    }
    out.unq = trimmed(unq);
  }
  unit.commit();
  return out;
}

EmployeeSave addExpenseHead(Session& session, const std::string& unq, const std::string& head) {
  if (!allowed(session, kExpenseMenu, "136")) return rightsRefusal();
  Table& tempex = detail::openTable(session, "tempex");
  detail::KeepPlace keep(tempex);
  engine::Unit unit(tempex);
  TableLock lock(session, tempex);
  const std::optional<ExpenseVoucher> v = storedVoucher(tempex, unq);
  if (!v) return refused("Voucher Not Found");
  // A head may stand once in a voucher. To raise its amount the existing row is changed through
  // saveExpenses.
  for (const ExpenseRow& r : v->rows)
    if (r.head == trimmed(head)) return refused(kHeadAlreadyEntered);
  // Employee and date come from the voucher's first row so that its rows stay alike. The amount is
  // zero, which leaves the voucher's total as it was, and no posting is made here.
  tempex.appendRecord({{"unq", Value(v->unq)},
                       {"eunq", Value(newRowKey(tempex))},
                       {"f_mas", Value(v->employee)},
                       {"f_expac", Value(trimmed(head))},
                       {"date", Value(v->date)},
                       {"amt", Value(std::string("0.00"))}});
  unit.commit();
  EmployeeSave out;
  out.unq = v->unq;
  return out;
}

EmployeeSave saveExpenses(Session& session, const ExpenseVoucher& voucher) {
  if (!allowed(session, kExpenseMenu, "146")) return rightsRefusal();
  // The limit is tested on the size of the amount without its sign, and before the table is
  // locked, so a refused figure leaves the stored voucher as it was.
  for (const ExpenseRow& r : voucher.rows)
    if (r.amount.magnitude().paise() > kLargestPaise) return refused(kAmountTooLarge);
  Table& tempex = detail::openTable(session, "tempex");
  detail::KeepPlace keep(tempex);
  engine::Unit unit(tempex);
  TableLock lock(session, tempex);
  for (const ExpenseRow& r : voucher.rows) {
    const std::vector<std::uint32_t> at = detail::recordsWith(
        tempex, "eunq", r.eunq, [&](const Record& row) { return row.trimmed("unq") == trimmed(voucher.unq); });
    // A row deleted since the voucher was read is skipped and not brought back; the others are
    // still saved.
    if (at.empty()) continue;
    tempex.go(at.front());
    tempex.replace("amt", Value(r.amount.magnitude().text()));
  }
  // The posting is built from the stored rows, which already hold the new amounts. Employee and
  // date therefore come from the table, not from the voucher passed in. A refusal leaves before
  // the commit.
  if (std::string refusal = postVoucher(session, tempex, voucher.unq, session.globals().branchcode); !refusal.empty())
    return refused(refusal);
  unit.commit();
  EmployeeSave out;
  out.unq = trimmed(voucher.unq);
  return out;
}

// The voucher is posted again without the deleted row, so the employee's credit falls by that
// amount. A blank `eunq` removes the whole voucher.
EmployeeSave deleteExpenseRow(Session& session, const std::string& unq, const std::string& eunq) {
  return deleteAndPost(session, kExpenseMenu, "tempex", unq, eunq, [&](Table& tempex) {
    return postVoucher(session, tempex, unq, session.globals().branchcode);
  });
}

EmployeeSave deleteExpenseVoucher(Session& session, const std::string& unq) {
  return deleteAndPost(session, kExpenseMenu, "tempex", unq, {}, [&](Table& tempex) {
    return postVoucher(session, tempex, unq, session.globals().branchcode);
  });
}

std::vector<PostingPlan> planExpenseVouchers(Session& session, const std::string& yearBegin,
                                             const std::string& yearEnd, const std::string& fallbackBranch) {
  std::vector<PostingPlan> out;
  Table* tempex = optionalTable(session, "tempex");
  if (tempex == nullptr) return out;
  // The ledger is read through once for the branches of the vouchers posted so far, instead of
  // being searched again for each voucher.
  const std::map<std::string, std::string> branches = ledgerBranches(session, "EXP");
  for (const ExpenseEntry& e : expenseList(session)) {
    if (!inYear(e.date, yearBegin, yearEnd)) continue;
    const std::optional<ExpenseVoucher> v = storedVoucher(*tempex, e.unq);
    if (!v) continue;
    auto it = branches.find(voucherPostingKey(e.unq));
    // A voucher keeps the branch it was posted under. The fallback serves those with no ledger row
    // yet and those whose row has a blank branch.
    out.push_back(planExpenses(*v, it == branches.end() || it->second.empty() ? fallbackBranch : it->second));
  }
  return out;
}

}  // namespace orv::programs::employees
