/*
 * Shows dealer prices and order details of challans in an editable grid and writes back the
 * changed cells. load puts the rows into rows_ and into the grid in one order, and edited and save
 * rely on a grid row and its rows_ element sharing an index. A typed value is tested by
 * grid->typed, then grid->edited spreads order fields over the challan, and save gathers the cells
 * the grid reports as changed. After a save that was not refused, load runs again and the grid
 * starts afresh from the tables.
 */
#include "forms/util/dprateupdate.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "forms/masters/master_list.h"
#include "lib/date.h"

namespace orv::forms::util {

namespace pu = programs::util;
using controls::GridColumn;

namespace {

// The price is shown to the paisa; the line's field keeps nine places
// before the point.
std::vector<GridColumn> dealerPriceColumns() {
  // The order here must match the order in which load fills the cells of a row; the names are what
  // the lookups by column name use.
  return {{"psno", "Challan No", GridColumn::Kind::Text, 10},
          {"date", "Challan Date", GridColumn::Kind::Date, 10},
          {"party", "Party", GridColumn::Kind::Text, 30},
          {"model", "Model", GridColumn::Kind::Text, 30},
          {"sprice", "Dealer Price ", GridColumn::Kind::Number, 12, 2},
          {"pono", "P.O. NO.", GridColumn::Kind::Number, 6, 0},
          {"podate", "P.O. DATE ", GridColumn::Kind::Date, 10},
          {"eunq", "", GridColumn::Kind::Text, 9, 0, true},
          {"unq", "", GridColumn::Kind::Text, 6, 0, true}};
}

QString q(const std::string& s) { return QString::fromStdString(s); }

// Blank text skips the date parser and gives an empty string. save puts that string into an
// optional, so a cleared date still counts as a change.
std::string storedDate(const QString& shown) {
  return shown.trimmed().isEmpty() ? std::string() : Date::fromDisplay(shown.trimmed().toStdString()).stored();
}

}  // namespace

dprateupdate::dprateupdate(Shell& shell)
    : shell_(shell), ctx_(shell.session, shell.company, "DPRATEUPDATE.SCX") {
  setObjectName("dprateupdate");
  ctx_.attach(this);
  setWindowTitle("DP Rate Update");
  setModal(true);
  auto* box = new QVBoxLayout(this);
  grid = new controls::editgrid(this, "grddprate");
  grid->setColumns(dealerPriceColumns());
  grid->setMinimumSize(760, 420);
  // A negative number passes the grid's own check; neither field takes one.
  grid->typed = [this](int, int column, const QString& text) {
    // A blank price is let through because save turns it into 0, while a blank order number still
    // goes to its check. The other columns pass without a test here.
    const std::string name = grid->columns()[static_cast<std::size_t>(column)].name;
    if (name == "sprice") return text.isEmpty() || pu::dealerPriceProblem(text.toStdString()).empty();
    if (name == "pono") return pu::orderNumberProblem(text.toStdString()).empty();
    return true;
  };
  grid->edited = [this](int row, int column) { edited(row, column); };
  box->addWidget(grid, 1);
  auto* buttons = new QHBoxLayout;
  cmdsave = new controls::btn(this, "cmdsave", "&Save");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  buttons->addStretch(1);
  buttons->addWidget(cmdsave);
  buttons->addWidget(cmdexit);
  box->addLayout(buttons);
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  setTabOrder(grid, cmdsave);
  setTabOrder(cmdsave, cmdexit);
  load();
}

void dprateupdate::load() {
  rows_ = pu::dealerPriceRows(shell_.session);
  std::vector<std::vector<QString>> cells;
  cells.reserve(rows_.size());
  // Shown as the column keeps a typed price ("0.00"), so an untouched cell
  // reads as unchanged.
  const controls::GridColumn& priceColumn = grid->columns()[static_cast<std::size_t>(grid->column("sprice"))];
  auto shownPrice = [&](const Decimal& d) {
    // The price is rounded to two places before the column formats it; if the column does not
    // accept the text, the rounded text is shown as it is.
    const QString text = q(d.rounded(2).text());
    return controls::acceptTyped(priceColumn, text).value_or(text);
  };
  for (const pu::DealerPriceRow& r : rows_)
    cells.push_back({q(r.psno), q(c8toc(r.date)), q(r.party), q(r.model), shownPrice(r.sprice), q(r.pono),
                     r.podate.empty() ? QString() : q(c8toc(r.podate)), q(r.eunq), q(r.unq)});
  grid->setRows(std::move(cells));
  grid->setEditable({"sprice", "pono", "podate"});
  // Locks go by row index, so they are set after setRows has put the rows in place.
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].locked) grid->setRowLocked(static_cast<int>(i), true);
  grid->fitColumns();
  grid->setCurrentIndex({});
  grid->moveToEditable(true, true);
  grid->setFocus();
}

// An order number or date belongs to the challan: its other rows show it
// at once.
void dprateupdate::edited(int row, int column) {
  const std::string name = grid->columns()[static_cast<std::size_t>(column)].name;
  // A price belongs to its own line, so only the two order fields are copied. With rows of unq A,
  // A and B, a number typed on the first goes to the second and not to the third.
  if (name != "pono" && name != "podate") return;
  const std::string& unq = rows_[static_cast<std::size_t>(row)].unq;
  const QString value = grid->value(row, column);
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (static_cast<int>(i) != row && rows_[i].unq == unq) grid->setValue(static_cast<int>(i), column, value);
}

bool dprateupdate::save() {
  if (grid->editing()) return false;  // the typed value is checked first
  const int price = grid->column("sprice"), pono = grid->column("pono"), podate = grid->column("podate");
  std::vector<pu::DealerPriceEdit> edits;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const int r = static_cast<int>(i);
    // An empty optional means the cell was not changed. The row as it was loaded travels along, so
    // the save can tell when another seat has changed it since.
    pu::DealerPriceEdit e{rows_[i], std::nullopt, std::nullopt, std::nullopt};
    // A cleared price is sent as "0", a cleared order number or date as an empty string; each
    // still counts as a change in the test that ends this loop.
    if (grid->changed(r, price)) e.sprice = grid->value(r, price).trimmed().isEmpty() ? "0" : grid->value(r, price).toStdString();
    if (grid->changed(r, pono)) e.pono = grid->value(r, pono).trimmed().toStdString();
    if (grid->changed(r, podate)) e.podate = storedDate(grid->value(r, podate));
    if (e.sprice || e.pono || e.podate) edits.push_back(std::move(e));
  }
  // An empty list of edits is passed on as well, so a refusal shows even when nothing was changed.
  const pu::DealerPriceSave s = pu::saveDealerPrices(shell_.session, edits);
  if (!s.saved()) {
    // This refusal gets no message here. The test is on the exact text, so the wording has to stay
    // the same as the one the save returns.
    if (s.refusal != "You are not authorized") shell_.session.ui().message(s.refusal, "ORV:Error", MsgIcon::Stop);
    return false;
  }
  std::string text = "Process Over";
  if (edits.empty()) text += "\nNothing was changed.";
  else text += "\nPrices written: " + std::to_string(s.linesWritten) + ", challans written: " + std::to_string(s.challansWritten);
  if (!s.kept.empty()) {
    text += "\n\nNot written:";
    for (const std::string& k : s.kept) text += "\n" + k;
  }
  shell_.session.ui().message(text, "", MsgIcon::None);
  load();
  // A save that went through but wrote nothing, for example because its rows were kept, also gives
  // false; the grid has been reloaded by then all the same.
  return s.linesWritten + s.challansWritten > 0;
}

void opendprateupdate(Shell& shell) {
  dprateupdate screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::util
