/*
 * Keeps a register as flat arrays and writes it out row by row. A caller adds the columns, then
 * calls addRow and fills that row before starting the next. Texts lie in a block of fixed size per
 * row, while figures share one entry list in which a row's entries run from its recorded start to
 * the start of the next row. The column totals grow with each amount added, so printGrid takes the
 * total row straight from them after copying layout, headings and rows into the writer's state.
 */
#include "programs/vat/register_grid.h"

#include <stdexcept>

#include "data/company_globals.h"
#include "lib/date.h"

namespace orv::programs::vat {

using engine::Value;

void Grid::addColumn(std::string heading, long width, CellKind kind) {
  // A text cell is found at row * texts_ + slot, so a text column added later would move the cells
  // of the rows already stored.
  if (!rowStart_.empty()) throw std::logic_error("a grid's columns come before its rows");
  // Text, Amount, Text gives the slots 0, npos, 1 and leaves texts_ at 2.
  slot_.push_back(kind == CellKind::Text ? texts_++ : std::string::npos);
  columns_.push_back(GridColumn{std::move(heading), width, kind});
  totals_.emplace_back();
}

std::size_t Grid::columnOf(const std::string& heading) const {
  for (std::size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i].heading == heading) return i;
  return std::string::npos;
}

// Call it after the columns are added, since the room for texts depends on texts_. Entries get no
// reservation because their number per row varies.
void Grid::reserve(std::size_t rows) {
  rowStart_.reserve(rows);
  textCells_.reserve(rows * texts_);
}

std::size_t Grid::addRow() {
  textCells_.resize(textCells_.size() + texts_);
  // Entries pushed from here on belong to this row until the next addRow records a new start.
  rowStart_.push_back(entries_.size());
  return rowStart_.size() - 1;
}

std::size_t Grid::textSlot(std::size_t column) const {
  if (column >= columns_.size()) throw std::out_of_range("grid column " + std::to_string(column));
  if (columns_[column].kind != CellKind::Text)
    throw std::logic_error("grid column " + columns_[column].heading + " holds no text");
  return slot_[column];
}

Grid::Entry& Grid::entry(std::size_t row, std::size_t column, CellKind kind) {
  if (column >= columns_.size()) throw std::out_of_range("grid column " + std::to_string(column));
  if (columns_[column].kind != kind) throw std::logic_error("grid column " + columns_[column].heading + " holds another kind");
  // An entry for an earlier row would be appended inside the last row's range and so be read as
  // that row's figure.
  if (row + 1 != rowStart_.size()) throw std::logic_error("a grid's figures go to its last row");
  // The cell's entry is reused if it exists, so repeated amounts add up in one entry. The returned
  // reference holds only until another entry is pushed.
  for (std::size_t i = rowStart_[row]; i < entries_.size(); ++i)
    if (entries_[i].column == column) return entries_[i];
  entries_.push_back(Entry{static_cast<std::uint32_t>(column), Amount()});
  return entries_.back();
}

void Grid::setText(std::size_t row, std::size_t column, std::string text) {
  // With two text columns, slot 1 of row 3 is cell 3 * 2 + 1 = 7.
  textCells_.at(row * texts_ + textSlot(column)) = std::move(text);
}

void Grid::add(std::size_t row, std::size_t column, Amount amount) {
  // A zero leaves no entry; amount() still reads the cell as zero.
  if (amount.isZero()) return;
  entry(row, column, CellKind::Amount).amount += amount;
  totals_[column] += amount;
}

void Grid::setCount(std::size_t row, std::size_t column, long n) {
  // A second call replaces the number instead of adding to it.
  entry(row, column, CellKind::Count).amount = Amount::rupees(n);
}

const std::string& Grid::text(std::size_t row, std::size_t column) const {
  return textCells_.at(row * texts_ + textSlot(column));
}

std::span<const Grid::Entry> Grid::figures(std::size_t row) const {
  if (row >= rowStart_.size()) throw std::out_of_range("grid row " + std::to_string(row));
  const std::size_t end = row + 1 < rowStart_.size() ? rowStart_[row + 1] : entries_.size();
  return {entries_.data() + rowStart_[row], end - rowStart_[row]};
}

Amount Grid::amount(std::size_t row, std::size_t column) const {
  if (column >= columns_.size() || columns_[column].kind == CellKind::Text)
    throw std::logic_error("grid column " + std::to_string(column) + " holds no figure");
  for (const Entry& e : figures(row))
    if (e.column == column) return e.amount;
  return Amount();
}

Amount Grid::total(std::size_t column) const { return totals_.at(column); }

std::string registerPeriod(const std::string& from, const std::string& to) {
  if (from == to) return "AS ON DATE : " + c8toc(from);
  return "FROM :" + c8toc(from) + " To " + c8toc(to);
}

void leaveRegisterPeriod(Session& session, const std::string& from, const std::string& to) {
  data::CompanyGlobals& g = data::companyGlobals(session);
  g.date1 = from;
  g.date2 = to;
  g.cdate1 = Value(from);
  g.cdate2 = Value(to);
  // For a single day this keeps the FROM/To form with the date twice, unlike registerPeriod.
  g.frmto = "FROM :" + c8toc(from) + " To " + c8toc(to);
}

GridRun printGrid(Session& session, report::xmlobj& x, const Grid& grid, const GridPrint& p, long lastRow,
                  const char* what, const char* whats) {
  const long n = static_cast<long>(grid.columnCount());
  x.nocolums = n;
  x.colhdngrows = p.numberRow ? 2 : 1;
  x.pgorient = p.orientation;
  x.page = p.paper;
  x.scale = p.scale;
  x.sh = p.frozenRows;
  x.pagetitle_f = 1;
  x.pagetitle_t = p.titleRows;
  x.pagelmt = p.pageLines;
  x.ar = p.activeRow;
  x.ac = 1;
  x.autofit = p.autofit;
  x.addpgbreak = false;
  x.pg_varclear();
  report::ReportState& r = x.state();
  std::string* lines[] = {&r.hdng, &r.hdng1, &r.hdng2, &r.hdng3, &r.hdng4};
  // Titles past the fifth are dropped.
  for (std::size_t i = 0; i < p.titles.size() && i < std::size(lines); ++i) *lines[i] = p.titles[i];
  for (long i = 1; i <= n; ++i) {
    const GridColumn& c = grid.columns()[static_cast<std::size_t>(i - 1)];
    r.colidx(i, 1) = Value(std::to_string(i));
    r.colidx(i, 2) = Value(std::to_string(c.width));
    r.colhdng1[i] = c.heading;
    if (p.numberRow) r.colhdng2[i] = std::to_string(i);
  }
  x.pg_head();

  auto styleOf = [](const std::vector<std::string>& styles, long i) {
    return static_cast<std::size_t>(i - 1) < styles.size() ? styles[static_cast<std::size_t>(i - 1)] : std::string();
  };
  r.xmlrows1.clear();
  for (long i = 1; i <= n; ++i)
    if (const std::string s = styleOf(p.rowStyles, i); !s.empty()) r.xmlrows1[i] = s;
  GridRun run;
  for (std::size_t row = 0; row < grid.rowCount(); ++row) {
    // Skipped rows do not advance lastaddrow, so every later row is counted here too and the note
    // can give the full number.
    if (r.lastaddrow > lastRow) {
      ++run.leftOut;
      continue;
    }
    r.xmlrow1.clear();
    for (long i = 1; i <= n; ++i) {
      const std::size_t c = static_cast<std::size_t>(i - 1);
      // Figure cells start at zero because figures() returns only the stored ones, which then
      // overwrite them.
      r.xmlrow1[i] = grid.columns()[c].kind == CellKind::Text ? Value(grid.text(row, c)) : Value(0.0);
    }
    for (const Grid::Entry& e : grid.figures(row)) {
      const long i = static_cast<long>(e.column) + 1;
      if (grid.columns()[e.column].kind == CellKind::Count)
        r.xmlrow1[i] = Value(static_cast<double>(e.amount.paise() / 100));
      else
        r.xmlrow1[i] = Value(e.amount.toNumber());
    }
    r.nolnprint = 1;
    x.pg_line();
    ++run.rows;
  }
  if (run.leftOut > 0) {
    const std::string note = report::rowLimitText(lastRow, run.leftOut, what, whats);
    x.setvalue(r.lastaddrow, 1, Value(note), "", Value(3.0));
    x.newline();
    session.ui().message(note, "ORV:Report", MsgIcon::Exclamation);
  }
  if (p.totalsColumn == 0) return run;
  r.xmlrow1.clear();
  r.colhdngs1.clear();
  // The label goes in first, so totalsColumn must not be an amount column: the loop below would
  // replace the label with that column's total.
  r.xmlrow1[p.totalsColumn] = Value(p.totalsLabel);
  for (long i = 1; i <= n; ++i) {
    const std::size_t c = static_cast<std::size_t>(i - 1);
    if (grid.columns()[c].kind == CellKind::Amount) r.xmlrow1[i] = Value(grid.total(c).toNumber());
    if (const std::string s = styleOf(p.totalStyles, i); !s.empty()) r.colhdngs1[i] = s;
  }
  r.nolnprint = 1;
  x.pg_ftline();
  return run;
}

}  // namespace orv::programs::vat
