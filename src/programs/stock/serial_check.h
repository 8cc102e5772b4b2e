#pragma once
// The serial check list: lines of products kept per serial or batch whose
// serial rows do not agree with them, on the purchase side and the sales
// side, and its workbook. Nothing is written to the company's tables.
#include <string>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "report/xmlobj.h"

namespace orv::programs::stock {

struct SerialMismatch {
  std::string product;  // product code
  std::string name;     // product name; + " ***" for a serial row of another product
  Decimal lineQty;      // the line's quantity, free quantity not included
  Decimal serialQty;    // the quantity of its serial rows (0 when none)
  std::string bn;       // the line's bill number ("SR/" + number for a credit note's product check)
  std::string date;     // yyyymmdd
};

struct SerialCheck {
  std::vector<SerialMismatch> purchase, sales;  // each in the list's order (name, code, date, bill)
};

// Every line of `tpurl` and `twsll` of a `lotwise` product, of every book,
// date and branch, checked against its serial rows (`tpurld`, `twsld`):
// listed once when its quantity differs from its serial rows' (for the
// line's key and document), and once more, its name followed by " ***",
// when a serial row of the line is of another product or names a serial
// master row of another product (or none). One pass over each table.
SerialCheck serialCheckList(Session& session);

// Writes the check list into `x` (the caller shows it): the title is the
// serial word in capitals followed by " CHECK LIST"; "PURCHASE DETAILS"
// then "SALES DETAILS", each product's rows under a "MODEL:" row.
void printSerialCheckList(report::xmlobj& x, const SerialCheck& check, const std::string& serialWord);

}  // namespace orv::programs::stock
