// The copy of a read sheet into a workbook of our writer; apart from the
// reader itself so that the reader builds alone (as its fuzz target does).
#include "report/cell_reference.h"
#include "report/workbook_reader.h"
#include "report/xlobj.h"

namespace orv::report {

void copyCells(const WorkbookReader& book, xlobj& sheet) {
  const long lastRow = book.lastRow(), lastCol = book.lastColumn();
  for (long r = 1; r <= lastRow; ++r) {
    for (long c = 1; c <= lastCol; ++c) {
      const CellRead cell = book.cell(c, r);
      if (cell.empty()) continue;
      const std::string ref = colno(c) + std::to_string(r);
      if (cell.kind == CellKind::Number || cell.kind == CellKind::Logical)
        sheet.setvalue(ref, engine::Value(cell.number));
      else
        sheet.setvalue(ref, engine::Value(cell.text));
    }
  }
}

}  // namespace orv::report
