/*
 * Turns a book listing into rows of text cells and passes such rows to a list control.
 */
#include "forms/acc/book_list.h"

#include "engine/table.h"
#include "lib/date.h"

namespace orv::forms::acc {

const std::vector<std::string>& bookColumns() {
  // Built at the first call and kept, so the returned reference stays valid. The cells in
  // bookLines() follow this order and must change with it.
  static const std::vector<std::string> columns = {"Date",     "V.No.",    "Account", "Address",
                                                   "City",     "Receipts", "Payments", "Balance"};
  return columns;
}

std::vector<std::vector<std::string>> bookLines(const programs::vouchers::BookListing& listing, bool clearingDate) {
  std::vector<std::vector<std::string>> out;
  out.reserve(listing.rows.size());
  for (std::size_t i = 0; i < listing.rows.size(); ++i) {
    const programs::vouchers::BookRow& r = listing.rows[i];
    const programs::vouchers::AccountFacts& a = listing.account(i);
    // An amt of -250.00 leaves Receipts blank and shows 250.00 under Payments; the balance keeps
    // its sign.
    out.push_back({c8toc(clearingDate ? r.clearingDate : r.date), r.number == 0 ? "" : std::to_string(r.number),
                   a.name, a.address, a.city, r.amt.positive() ? r.amt.text() : "",
                   r.amt.negative() ? r.amt.magnitude().text() : "", r.bal.text()});
  }
  return out;
}

void fillList(controls::clist* list, const std::vector<std::string>& headings, const std::string& widths,
              const std::vector<std::vector<std::string>>& rows) {
  controls::fillTextRows(list, headings, widths, rows);
}

}  // namespace orv::forms::acc
