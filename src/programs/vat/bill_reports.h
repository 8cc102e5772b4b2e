#pragma once
// The bill-wise VAT reports of the older formats: the annexures VAT 07,
// VAT 08 Part I and VAT 09, the purchase registers I and II and the sales
// and purchase return registers I and II. Each is a layout — a selection of
// the bill scan (bill_scan.h), a list of columns each naming the figure it
// shows, and the writer's page settings — printed by one function: one row
// per bill, a totals row, nothing written to the company's tables.
#include <map>
#include <string>
#include <vector>

#include "lib/session.h"
#include "programs/vat/bill_scan.h"
#include "report/xmlobj.h"

namespace orv::programs::vat {

enum class BillReport {
  Vat07,            // `vat07`
  Vat08,            // `vat08`, VAT 08 Part I
  Vat09,            // `vat09`
  PurchaseRegister1,  // `vat08-ii`
  PurchaseRegister2,  // `vat08-ii2`
  SalesReturn1,     // `salretreg`
  PurchaseReturn1,  // `purretreg`
  SalesReturn2,     // `salretreg2`
  PurchaseReturn2,  // `purretreg2`
};

// What a column shows of a bill.
enum class Figure {
  SeriesBillNo,  // book series' first two characters, "/", the bill number's last five
  BillNo,        // the bill number as stored
  Date,          // dd/mm/yyyy on the first bill of a date, blank after
  PartyName, PartyTin,
  HeaderSum,     // signed sum of header amounts (`terms`)
  Value,         // taxable value of the categories `take` accepts
  Vat,           // VAT of those categories
};

struct Term {
  HeaderAmount amount;
  int sign = 1;
};

struct Column {
  std::string heading;
  long width = 50;
  Figure figure = Figure::HeaderSum;
  std::vector<Term> terms;                          // HeaderSum
  std::function<bool(const TaxCategory&)> take;     // Value, Vat
  std::size_t maxChars = 0;                         // texts cut to this many characters; 0 whole
  bool numeric() const { return figure == Figure::HeaderSum || figure == Figure::Value || figure == Figure::Vat; }
};

struct Layout {
  BillReport report{};
  Side side = Side::Sales;
  Selection selection;           // without the dates
  std::vector<std::string> titles;  // the period line follows them
  std::vector<Column> columns;
  bool numberRow = false;        // a second heading row "1" .. last column
  long totalsColumn = 3;
  std::string totalsLabel = "Total";
  // The rates whose VAT the report's TOTAL TAX counts; VAT of a listed bill
  // at any other rate is in no column (rateless reports leave it empty).
  std::vector<Rate> taxedRates;
  std::string orientation = "Portrait";
  long paper = 9, scale = 100, frozenRows = 8, titleRows = 8;
  bool autofit = false;
  bool narrow = false;           // narrow styles: texts 1-4 Str_Arn-9, numbers No_Cell12 / No_Colh3-B
  long plainTotalColumn = 0;     // a totals column that keeps the footer style
};

// The layout of `report`; the registers II ask `scan` (its categories) for a
// 15 % category.
Layout billLayout(BillReport report, const std::vector<TaxCategory>& categories);

// The outcome of a print.
struct BillRun {
  long bills = 0;       // rows listed
  long leftOut = 0;     // rows past the workbook's last row
  long columns = 0;
  // VAT of the listed bills at rates no column of the report shows.
  std::map<Rate, Amount> vatInNoColumn;
};

// Prints `report` for from..to (yyyymmdd) into `x` (the caller writes the
// workbook with xmlshow) and leaves the period in the company's globals
// (`date1`, `date2`, `cdate1`, `cdate2`, `frmto`). From after To prints the
// head, the headings and an empty totals row.
BillRun printBillReport(Session& session, report::xmlobj& x, BillReport report, const std::string& from,
                        const std::string& to, long lastRow = report::kLastRow);

// The one message after a run whose listed bills carry VAT in no column:
// "" when there is none.
std::string vatInNoColumnText(const BillRun& run);

// The text of a bill number in the series form: the series' first two
// characters, "/", and the number's last five characters as stored; a
// number longer than five characters is kept whole.
std::string seriesBillNo(const std::string& series, const std::string& bn);

}  // namespace orv::programs::vat
