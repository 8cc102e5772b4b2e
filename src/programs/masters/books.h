#pragma once
// The book master `mbook`: a book's save with, for a cash or bank book, its
// own account in `mas` (book code + "BBB") and its opening line in `tcbl`;
// the book list's balance column; and the delete, which removes the book's
// own account and opening line with it.
#include <optional>
#include <string>
#include <string_view>

#include "lib/session.h"
#include "programs/masters/accounts.h"

namespace orv::programs::masters {

struct BookEntry {
  std::string code;  // blank: add
  char kind = 'C';   // C cash, B bank, S sales, P purchase; add only
  std::string name;
  // The other `mbook` fields the book's page writes (city, f_msch, f_mbrnch,
  // bktype, filename, series, cscr, cmnl, rof, invtype, itemlmt, gstbook,
  // gstrev, prdmfg, retbus, entrate, kmtrate), by field name.
  RowValues fields;
  double opbal = 0;  // cash and bank: signed, credit positive
};

// Saves a book. Adding: a name another book has (trimmed, exact, any kind)
// is refused with name + " Already Exists, Duplicate Entry Not Aceptable"
// (title "Duplicate Entry"); the code is the kind letter + the next two-digit
// number over all books; the 100th book is refused. A cash or bank book
// then gets (or keeps in step) its account `code`+"BBB" (name, schedule,
// opening balance) and its opening line in `tcbl` (amount minus the opening
// balance, dated the first day of the year), whose number the book keeps in
// `unq`. A purchase book is always on credit (`cscr` 1); a reverse-charge
// one (`gstrev` 1) asks its debit account (`retbus`) and is amount-wise
// (`cmnl` 3) whatever was chosen. Returns the code; nullopt when refused.
// Whether `value` is one of the choices of a book's coded field on a book
// of `kind`: `bktype` 0/1 (cash) or 1-5 (sales, purchase), `cmnl` 1-3,
// `invtype` 1-4, `cscr` 0-2; any value of other fields. saveBook refuses a
// value outside them with a message and writes nothing.
bool bookCodeInRange(char kind, std::string_view field, double value);

std::optional<std::string> saveBook(Session& session, const BookEntry& entry);

// The opening balance as the book list shows it: 15 blanks for zero, else
// the signed amount right-aligned in 12 characters with 2 decimals, a blank
// and "CR" (positive) or "DR" (negative): 750 gives "      750.00 CR".
std::string bookBalanceText(double opbal);

// Deletes a book after its searches, under the book master's lock; a cash
// or bank book takes its own account and its opening line with it. True
// when deleted; false after the refusal message.
bool deleteBook(Session& session, std::string_view code);

}  // namespace orv::programs::masters
