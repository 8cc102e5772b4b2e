#include "programs/vat/register_grid.h"

#include <stdexcept>

#include "data/company_globals.h"
#include "lib/date.h"

namespace orv::programs::vat {

using engine::Value;

void Grid::addColumn(std::string heading, long width, CellKind kind) {
  if (rows_ != 0) throw std::logic_error("a grid's columns come before its rows");
  slot_.push_back(kind == CellKind::Text ? texts_++ : numbers_++);
  columns_.push_back(GridColumn{std::move(heading), width, kind});
  totals_.emplace_back();
}

std::size_t Grid::columnOf(const std::string& heading) const {
  for (std::size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i].heading == heading) return i;
  return std::string::npos;
}

std::size_t Grid::addRow() {
  textCells_.resize(textCells_.size() + texts_);
  numberCells_.resize(numberCells_.size() + numbers_);
  return rows_++;
}

std::size_t Grid::slot(std::size_t column, CellKind kind) const {
  if (column >= columns_.size()) throw std::out_of_range("grid column " + std::to_string(column));
  const bool text = columns_[column].kind == CellKind::Text;
  if (text != (kind == CellKind::Text)) throw std::logic_error("grid column " + columns_[column].heading + " holds another kind");
  return slot_[column];
}

void Grid::setText(std::size_t row, std::size_t column, std::string text) {
  textCells_.at(row * texts_ + slot(column, CellKind::Text)) = std::move(text);
}

void Grid::add(std::size_t row, std::size_t column, Amount amount) {
  numberCells_.at(row * numbers_ + slot(column, CellKind::Amount)) += amount;
  totals_[column] += amount;
}

void Grid::setCount(std::size_t row, std::size_t column, long n) {
  numberCells_.at(row * numbers_ + slot(column, CellKind::Count)) = Amount::rupees(n);
}

const std::string& Grid::text(std::size_t row, std::size_t column) const {
  return textCells_.at(row * texts_ + slot(column, CellKind::Text));
}

Amount Grid::amount(std::size_t row, std::size_t column) const {
  return numberCells_.at(row * numbers_ + slot(column, CellKind::Amount));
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
    if (r.lastaddrow > lastRow) {
      ++run.leftOut;
      continue;
    }
    r.xmlrow1.clear();
    for (long i = 1; i <= n; ++i) {
      const std::size_t c = static_cast<std::size_t>(i - 1);
      switch (grid.columns()[c].kind) {
        case CellKind::Text: r.xmlrow1[i] = Value(grid.text(row, c)); break;
        case CellKind::Amount: r.xmlrow1[i] = Value(grid.amount(row, c).toNumber()); break;
        case CellKind::Count:
          r.xmlrow1[i] = Value(static_cast<double>(grid.amount(row, c).paise() / 100));
          break;
      }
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
