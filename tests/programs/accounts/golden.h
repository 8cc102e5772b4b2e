#pragma once
// Golden workbooks of the account reports: the written workbook text is
// compared with tests/programs/accounts/golden/<name>; with ORV_UPDATE_GOLDEN
// set in the environment the file is rewritten instead.
#include <algorithm>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "report/workbook.h"
#include "report/workbook_xlsx.h"
#include "report/xmlobj.h"

namespace orv::programs::accounts::testing {

inline std::string workbookText(const report::xmlobj& x) {
  std::ostringstream out;
  report::writeWorkbook(x.finishedWorkbook(), out);
  return out.str();
}

// The sheet and the workbook part of the .xlsx the desktop opens.
inline std::string xlsxText(const report::xmlobj& x) {
  report::XlsxPackage pkg = report::workbookPackage(x.finishedWorkbook());
  return pkg.part("xl/workbook.xml") + "\n" + pkg.part("xl/worksheets/sheet1.xml") + "\n";
}

inline void expectGolden(const std::string& text, const std::string& name) {
  const auto file = std::filesystem::path(ORV_SOURCE_DIR) / "tests" / "programs" / "accounts" / "golden" / name;
  if (std::getenv("ORV_UPDATE_GOLDEN")) {
    std::ofstream(file, std::ios::binary) << text;
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(file)) << file;
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  const std::string golden = s.str();
  if (golden == text) return;
  std::istringstream a(golden), b(text);
  std::string la, lb;
  int line = 1;
  while (std::getline(a, la) && std::getline(b, lb) && la == lb) ++line;
  ADD_FAILURE() << name << " differs at line " << line << ":\n golden: " << la << "\n written: " << lb;
}

// The text of every cell of a workbook row (1-based), "" for a gap.
inline std::vector<std::string> rowTexts(const report::xmlobj& x, long row) {
  std::vector<std::string> out;
  for (const report::Cell& c : x.workbook().cells) {
    if (c.row != row) continue;
    if (out.size() < static_cast<std::size_t>(c.column)) out.resize(static_cast<std::size_t>(c.column));
    out[static_cast<std::size_t>(c.column - 1)] = c.value;
  }
  return out;
}

// The row whose first cell is `first` (0: none).
inline long workbookRowOf(const report::xmlobj& x, const std::string& first) {
  for (const report::Cell& c : x.workbook().cells)
    if (c.column == 1 && c.value == first) return c.row;
  return 0;
}

// The last row holding a cell (0: an empty workbook).
inline long workbookLastRow(const report::xmlobj& x) {
  long last = 0;
  for (const report::Cell& c : x.workbook().cells) last = std::max<long>(last, c.row);
  return last;
}

// Every row from `from` (1-based) to the last, each without its trailing
// empty cells; none when `from` is 0.
inline std::vector<std::vector<std::string>> workbookRowsFrom(const report::xmlobj& x, long from) {
  std::vector<std::vector<std::string>> out;
  const long last = workbookLastRow(x);
  for (long n = from; from > 0 && n <= last; ++n) {
    std::vector<std::string> t = rowTexts(x, n);
    while (!t.empty() && t.back().empty()) t.pop_back();
    out.push_back(std::move(t));
  }
  return out;
}

}  // namespace orv::programs::accounts::testing
