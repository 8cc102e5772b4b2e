#pragma once
// The cells of a report workbook by sheet row and column, as text, for the
// tests of the side screens' reports.
#include <map>
#include <string>
#include <utility>

#include "report/workbook.h"
#include "report/xmlobj.h"

namespace orv::programs::inv::testing {

struct PlacedCell {
  std::string value;
  std::string style;
  int merge = -1;
};

using Cells = std::map<std::pair<int, int>, PlacedCell>;

inline Cells cellsOf(const report::xmlobj& x) {
  const report::Workbook book = x.finishedWorkbook();
  Cells out;
  for (const report::Cell& c : book.cells)
    out[{c.row, c.column}] = {c.value, book.pool.text(c.style), c.merge};
  return out;
}

inline std::string at(const Cells& cells, int row, int col) {
  auto it = cells.find({row, col});
  return it == cells.end() ? std::string() : it->second.value;
}

// The first row whose cell in `col` holds `text`; 0 when none.
inline int rowOf(const Cells& cells, int col, const std::string& text) {
  for (const auto& [pos, c] : cells)
    if (pos.second == col && c.value == text) return pos.first;
  return 0;
}

}  // namespace orv::programs::inv::testing
