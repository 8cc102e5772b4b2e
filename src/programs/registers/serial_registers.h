#pragma once
// The registers of the account registers menu that go down to the unit:
//   - the serial-wise registers, style 3 (`salregstyle3`, sales or
//     purchases: a row per serial row of a line, or per line without serial
//     rows, with rates, tax, scheme and discount) and style 4
//     (`salregstyle4`: a row per serial row only, with the customer, the
//     account's reference and a running net total);
//   - the stock out register (`vat_sti_reg`): a row per memo of the book
//     STI, its tax by category on request, and a total row.
// Written through the report writer (the caller shows the workbook with
// xmlshow); nothing is written to the company's tables.
#include <optional>
#include <string>

#include "lib/amount.h"
#include "lib/session.h"
#include "report/xmlobj.h"

namespace orv::programs::registers {

// ---- serial-wise registers

enum class SerialStyle { Three = 3, Four = 4 };

struct SerialOptions {
  SerialStyle style = SerialStyle::Three;
  bool sales = true;      // the kind: "SALE" or any other value
  std::string from, to;   // yyyymmdd
  bool bookWise = false;
  std::string book;       // the book taken from the list; blank: none taken yet
  std::string bookName;   // the name the list shows (the title)
  int busstype = 0;       // BUSSTYPE
  int qtyDecimal = 0;     // QTYDECIMAL: the places of a fractional quantity
};

struct SerialRun {
  long docs = 0;     // documents taken
  long rows = 0;     // data rows written
  long leftOut = 0;  // rows past the row limit
  Amount net;        // the running net total at the end
};

// A quantity cell: a whole quantity as its whole number ("2"), a fractional
// one with QTYDECIMAL places (5 when that is outside 1 to 5), so 2.5 kg is
// not shown as 3.
std::string quantityText(const Decimal& qty, int qtyDecimal);

SerialRun printSerialRegister(Session& session, report::xmlobj& x, const SerialOptions& o,
                              long lastRow = report::kLastRow);

// ---- the stock out register

struct StockOutOptions {
  std::string from, to;                // yyyymmdd
  std::optional<std::string> branch;   // "Branch Wise": the branch's code
  std::optional<std::string> party;    // "Party Wise": the account's code
  bool taxDetail = false;              // "Tax Type Wise Detail"
};

struct StockOutRun {
  bool refused = false;  // more columns than a workbook holds: nothing written
  long columns = 0;
  long memos = 0, leftOut = 0;
  Amount gross, tax, discount, other, net;
};

// The memo register of the book STI. With the tax detail and a category
// master that needs more than vat::kMostColumns columns it is refused with
// vat::tooManyColumnsText ("ORV:Report") and nothing is written; the caller
// then shows no workbook.
StockOutRun printStockOutRegister(Session& session, report::xmlobj& x, const StockOutOptions& o,
                                  long lastRow = report::kLastRow);

}  // namespace orv::programs::registers
