#pragma once
// "Purchase Register 3": an item-wise register of one purchase book for a
// date range, one report line per document line, written through the
// report writer. The screen `purreg3` chooses the book and the dates.
#include <string>
#include <vector>

#include "lib/session.h"
#include "report/xmlobj.h"

namespace orv::programs::inv {

struct BookChoice {
  std::string code, name;
};

// Every book of the book master whose code begins with "P", by name.
std::vector<BookChoice> purchaseBooks(Session& session);

// The second heading: "AS ON DATE : dd/mm/yyyy" for one day, else
// "FROM :dd/mm/yyyy To dd/mm/yyyy".
std::string purchaseRegisterPeriod(const std::string& from, const std::string& to);

// Fills `xmlobj` with the register of `book` for from..to (yyyymmdd,
// inclusive, every branch): the headers in date then bill-number order,
// each line giving bill number, date, dealer, dealer's TIN, item code, item
// name, quantity, the line's rate and the line's amount. A closing row in
// the footer style totals the quantity and the amount. Returns the number
// of lines written. The caller writes the workbook with xmlshow.
long purchaseRegister3(Session& session, report::xmlobj& xmlobj, const std::string& book,
                       const std::string& from, const std::string& to);

}  // namespace orv::programs::inv
