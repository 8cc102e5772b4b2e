#pragma once
// A register computed before it is written: its columns (texts, amounts or
// a running number), its rows and the totals of its amount columns, held
// in the run's own memory. One function then writes it through the report
// writer with the layout's page settings, so the figures can be read (and
// tested) without a workbook.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "report/xmlobj.h"

namespace orv::programs::vat {

enum class CellKind { Text, Amount, Count };

struct GridColumn {
  std::string heading;
  long width = 50;
  CellKind kind = CellKind::Text;
};

class Grid {
 public:
  // Columns are added before the first row.
  void addColumn(std::string heading, long width, CellKind kind);
  const std::vector<GridColumn>& columns() const { return columns_; }
  std::size_t columnCount() const { return columns_.size(); }
  // The column (0-based) of a heading; npos when none.
  std::size_t columnOf(const std::string& heading) const;

  // Room for `rows` rows.
  void reserve(std::size_t rows);
  // A new row of blank texts and zero amounts; its index.
  std::size_t addRow();
  std::size_t rowCount() const { return rowStart_.size(); }

  // Cells by row and column (0-based). Texts may be set on any row;
  // amounts are added to the last row only (a register fills its rows in
  // order), each to the cell and to the column's total. A count column
  // holds its number as an amount of whole units and has no total.
  void setText(std::size_t row, std::size_t column, std::string text);
  void add(std::size_t row, std::size_t column, Amount amount);
  void setCount(std::size_t row, std::size_t column, long n);
  const std::string& text(std::size_t row, std::size_t column) const;
  Amount amount(std::size_t row, std::size_t column) const;
  Amount total(std::size_t column) const;

  // A row's figures: most cells of a register with a column per category
  // are empty, so only those set are kept, a row's together.
  struct Entry {
    std::uint32_t column;
    Amount amount;
  };
  std::span<const Entry> figures(std::size_t row) const;

 private:
  std::size_t textSlot(std::size_t column) const;
  Entry& entry(std::size_t row, std::size_t column, CellKind kind);
  std::vector<GridColumn> columns_;
  std::vector<std::size_t> slot_;  // per text column: its place among a row's texts
  std::size_t texts_ = 0;
  std::vector<std::string> textCells_;
  std::vector<std::size_t> rowStart_;  // each row's first entry
  std::vector<Entry> entries_;
  std::vector<Amount> totals_;
};

// How a grid is written.
struct GridPrint {
  std::vector<std::string> titles;  // the heading lines under the company head, the period last
  bool numberRow = false;           // a second heading row "1" .. last column
  std::string orientation = "Landscape";
  long paper = 9, scale = 100;
  long frozenRows = 8, titleRows = 8;  // rows above the split; print title rows 1..titleRows
  long pageLines = 50;
  long activeRow = 1;
  bool autofit = false;
  // Per column (1-based index - 1): the style of its cells on the grid's
  // rows and on the total row; "" or a missing entry gives the writer's own.
  std::vector<std::string> rowStyles, totalStyles;
  long totalsColumn = 3;  // 1-based; 0 for no total row
  std::string totalsLabel = "Total";
};

struct GridRun {
  long rows = 0;     // rows written
  long leftOut = 0;  // rows past the workbook's last row
};

// Writes `grid` into `x` (the caller writes the workbook with xmlshow):
// the head, the column headings, its rows and the totals row. Rows past
// `lastRow` are left out with one line saying so (the totals stay those of
// the whole grid) and the same message to the user; `what`/`whats` name
// the rows in it.
GridRun printGrid(Session& session, report::xmlobj& x, const Grid& grid, const GridPrint& print,
                  long lastRow = report::kLastRow, const char* what = "bill", const char* whats = "bills");

// The period line of the VAT registers: "AS ON DATE : " and the date when
// From equals To, else "FROM :" From " To " To (dates dd/mm/yyyy).
std::string registerPeriod(const std::string& from, const std::string& to);

// Leaves a run's period in the company's globals (`date1`, `date2`,
// `cdate1`, `cdate2`, `frmto`).
void leaveRegisterPeriod(Session& session, const std::string& from, const std::string& to);

}  // namespace orv::programs::vat
