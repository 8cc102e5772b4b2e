#pragma once
// The rows of one cash or bank book as its browser lists them: each row's
// running balance, the period and account shown, the rows at which a cash
// book runs below zero, and the checks and the one change (the bank's
// clearing date) the browser makes on a chosen row.
//
// Read only apart from setClearingDate: the running balances and sides are
// worked out in memory for the seat that lists, never written into the
// shared `tcbl` rows, so one seat's listing never changes what another
// seat's list or report shows, and viewing writes nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/amount.h"
#include "lib/fixed_text.h"
#include "lib/session.h"

namespace orv::programs::vouchers {

// One row of a book, as `tcbl` holds it, with its running balance.
// Codes and dates are kept in place: a busy book lists a hundred thousand
// rows, made, ordered and moved as plain bytes.
struct BookRow {
  std::uint32_t recno = 0;
  FixedText<9> key;           // `unq` as stored: automatic keys begin with blanks
  FixedText<8> account;       // `f_mas`, trimmed
  FixedText<8> date;          // yyyymmdd
  FixedText<8> clearingDate;  // yyyymmdd, blank when not cleared
  FixedText<8> branch;        // `f_mbrnch`, trimmed
  FixedText<9> pstunq;        // trimmed; blank for vouchers and opening rows
  std::int64_t number = 0;    // `vn`
  Amount amt;                // receipts into the book positive
  Amount bal;                // the running sum of `amt` up to this row
  // The side the row's amount gives ("C" for zero or more).
  char cd() const { return amt.negative() ? 'D' : 'C'; }
};

enum class BookOrder {
  AccountsDate,  // date, side ("C" before "D"), key
  ClearingDate,  // clearing date, side, key; only rows with a clearing date
};

// The branch a book is listed for: the working branch for a cash book
// (code beginning "C"), blank (every branch) for any other book.
std::string listingBranch(const std::string& book, const std::string& workingBranch);

// The rows of `book` in `tcbl` (of `branch` only, unless it is blank), in
// record order, with `bal` not yet set. One pass over the table's records.
std::vector<BookRow> readBookRows(Session& session, const std::string& book, const std::string& branch);

// Puts `rows` in the order of `order` and sets each `bal` to the running sum
// of `amt` from the first row. The clearing-date order keeps only the rows
// with a clearing date. The sum never depends on the period later shown.
void runningBalances(std::vector<BookRow>& rows, BookOrder order);

// The rows whose running balance is below zero, in the order they stand in
// (`rows` as runningBalances left them in the accounts-date order).
std::vector<BookRow> negativeRows(const std::vector<BookRow>& rows);

// What the list shows of a row's account. A row whose account is missing
// from the master is listed under its code, since it counts in the balance.
struct AccountFacts {
  std::string name, address, city;
  bool missing = false;
};

struct BookFilter {
  std::string from, to;  // yyyymmdd, both included; on the accounting date in either order
  std::string account;   // "Acc Filter": only this account's rows; blank for all
};

struct BookListing {
  std::vector<BookRow> rows;  // the rows shown, in the listing's order
  std::vector<AccountFacts> accounts;   // each account of the rows once
  std::vector<std::uint32_t> accountOf;  // per row: its account in `accounts`
  const AccountFacts& account(std::size_t row) const { return accounts[accountOf[row]]; }
};

// The listing of `book` for `branch` (listingBranch): balances over every row
// of the book in `order`, then the rows of the period (and account) kept,
// each with its account's name, address and city.
BookListing bookListing(Session& session, const std::string& book, const std::string& branch, BookOrder order,
                        const BookFilter& filter);

// The rows of the book whose running balance (accounts-date order, over the
// book's rows in listingBranch) stands below zero, with their accounts.
BookListing negativeBalanceListing(Session& session, const std::string& book, const std::string& workingBranch);

// ---- what the browser may do with a row

enum class BookAction { Edit, Delete, SetClearing, Print };

struct ActionRefusal {
  std::string message, title;
};

// Whether a row was made automatically: a key beginning with three blanks,
// the book's own account (its opening row), or a row of another record
// (`pstunq`).
bool automaticRow(const BookRow& row, const std::string& book);

// Why the browser refuses `action` on `row` of `book` (std::nullopt when it
// may go on): edit and the clearing date refuse automatic rows ("Autoposted
// Entry found, Cann't Edit") before a date on or before the lock date
// ("Cant Edit          "); delete checks the lock date first ("Cant Delete
// ..."), then automatic rows ("Autoposted Entry found, Cann't Delete"); print
// refuses only a key beginning with three blanks or an account beginning with
// the book code, so a row made from an invoice prints. The lock date is
// compared with the accounting date, whatever the listing's order.
std::optional<ActionRefusal> actionRefusal(BookAction action, const BookRow& row, const std::string& book,
                                           const std::string& lockDate);

// Sets the clearing date `date` (yyyymmdd; blank clears it) on every `tcbl`
// row of the voucher `key` (both rows of a contra), in one unit under the
// table lock, after reading the voucher's row of `book` again under it and
// checking it as actionRefusal(SetClearing) does. Returns the refusal, or
// std::nullopt when written. The caller has checked the edit right.
std::optional<ActionRefusal> setClearingDate(Session& session, const std::string& book, const std::string& key,
                                             const std::string& date, const std::string& lockDate);

}  // namespace orv::programs::vouchers
