#pragma once
// The production sheet: for every finished-goods line of the production
// book dated in a range (of one product, when asked), the raw material
// issued for it side by side, as a workbook.
//
// The rows are a function of the lines (sheetRows), the workbook apart
// (printProductionSheet); nothing is written to the company's tables and
// no work table is made on disk.
#include <optional>
#include <string>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "report/xmlobj.h"

namespace orv::programs::production {

struct SheetOptions {
  std::string from, to;  // yyyymmdd, both included
  std::string product;   // blank: every product
  std::string productName;
};

// A finished line as the sheet reads it, with its raw rows.
struct SheetRaw {
  std::string name, batch;
  Decimal pqty, pqtyf;
};
struct SheetLine {
  std::string eunq, date, name, batch;
  bool getpqty = false;
  Decimal pqty, pqtyf, qty;
  std::vector<SheetRaw> raws;  // in stored order
};

// The finished lines of book PRP in the range (and of the product), by date,
// lines of one date in stored order, each with its raw rows: those whose
// `eunq` is the line's key, or, under installation code KR1106, the line's
// `bnunq` (a line with a blank `bnunq` then has none). Raw rows are listed
// whatever their own date.
std::vector<SheetLine> sheetLines(Session& session, const SheetOptions& options);

// One output line before layout.
struct SheetRow {
  std::string date;  // dd/mm/yyyy
  std::string recPrd, recBch;
  std::optional<Decimal> recQty;  // none: boxes not entered (`getpqty` false)
  Decimal recQtyf;
  std::string isuPrd, isuBch;
  Decimal isuQty, isuQtyf;
  std::string eUnq;
};
// One row per raw row of each line (one with empty raw values for a line
// without raw rows); texts cut at 30, loose pieces rounded to whole.
std::vector<SheetRow> sheetRows(const std::vector<SheetLine>& lines);

// Writes the workbook's cells: headings, then each row (the date once per
// date, the finished values once per line, an empty line after each
// line), closed by an empty line in the heading style.
void printProductionSheet(report::xmlobj& x, const std::vector<SheetRow>& rows, const SheetOptions& options);

inline constexpr const char* kNoTransaction = "No Transaction found";

// View: the workbook written and shown (its file), or blank with "No
// Transaction found" (title "ORV::Info") when no line falls in the range.
std::string productionSheetRun(Session& session, report::xmlobj& x, const SheetOptions& options);

}  // namespace orv::programs::production
