/*
 * Shows the chassis rows of one sales book in an editable grid, narrows them by financier,
 * registration or insurance state, and writes the changes back in one step. The rows live in
 * rows_, with the copy taken at loading in loaded_, and the grid mirrors rows_ row for row. A load
 * fills the grid and goes on to the default layout, while a filter changes filter_ and hides rows
 * rather than removing them. A typed cell goes to rows_ first; updating passes both copies on and
 * then loads afresh.
 */
#include "forms/inv/invauto_rto_covernote.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include "engine/table.h"
#include "engine/table_place.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "lib/locks.h"
#include "report/xmlobj.h"

namespace orv::forms::inv {

namespace pl = programs::lines;
using engine::Value;
using pl::ChassisLayout;

namespace {

std::string stored(const controls::txt* box) { return engine::trimmed(box->value().asText()); }

// Builds one grid column a field, in the order of chassisFields(). fillGrid() writes its cells in
// that same order, so a column number means the same field in both. A field with an empty heading
// becomes a hidden column.
std::vector<controls::GridColumn> gridColumns() {
  std::vector<controls::GridColumn> out;
  for (const pl::ChassisField& f : pl::chassisFields()) {
    controls::GridColumn c;
    c.name = f.name;
    c.heading = QString::fromUtf8(f.heading);
    c.hidden = !*f.heading;
    c.width = f.width;
    switch (f.kind) {
      case pl::ChassisFieldKind::Amount:
        c.kind = controls::GridColumn::Kind::Number;
        c.decimals = 2;
        break;
      case pl::ChassisFieldKind::Date:
        c.kind = controls::GridColumn::Kind::Date;
        break;
      default:
        c.kind = controls::GridColumn::Kind::Text;
        break;
    }
    out.push_back(c);
  }
  return out;
}

}  // namespace

// Builds all widgets before loadData() runs at the end, because loading reads the date boxes and
// chkcomplete and fills the grid and the totals.
invauto_rto_covernote::invauto_rto_covernote(Shell& shell, const programs::inv::DocumentContext& context)
    : shell_(shell), context_(context), ctx_(shell.session, shell.company, "INVAUTO_RTO_COVERNOTE.SCX"),
      book_(context.bkcode21) {
  setObjectName("invauto_rto_covernote");
  ctx_.attach(this);
  setWindowTitle("Multiple Update of Chessis Records");
  setWindowState(Qt::WindowMaximized);
  auto* top = new QVBoxLayout(this);

  auto* period = new QHBoxLayout;
  auto dateBox = [&](const char* name, const std::string& value) {
    auto* box = new controls::txt(this, name, controls::txt::Kind::Date);
    box->setValue(Value::date(value));
    box->setFixedWidth(100);
    return box;
  };
  txtfrom = dateBox("txtfrom", shell.company.dtbegfyr);
  txtto = dateBox("txtto", Date::today().stored());
  chkcomplete = new QCheckBox("Complete Book", this);
  chkcomplete->setObjectName("chkcomplete");
  chkcomplete->setChecked(true);
  cmdload = new controls::btn(this, "cmdload", "Filter Date Wise (All Data Default)");
  cmdalldata = new controls::btn(this, "cmdalldata", "All Data (Complete Book Default)");
  period->addWidget(new QLabel("From", this));
  period->addWidget(txtfrom);
  period->addWidget(new QLabel("To", this));
  period->addWidget(txtto);
  period->addWidget(chkcomplete);
  period->addWidget(cmdload);
  period->addWidget(cmdalldata);
  period->addStretch(1);
  top->addLayout(period);

  grid = new controls::editgrid(this, "grdmultidata");
  grid->setColumns(gridColumns());
  grid->typed = [this](int row, int column, const QString& text) { return typedCell(row, column, text); };
  top->addWidget(grid, 1);

  auto* lower = new QHBoxLayout;
  pages = new QTabWidget(this);
  pages->setObjectName("pgfilters");
  auto totalBox = [&](QWidget* page, const char* name, bool count) {
    auto* box = new controls::txt(page, name, controls::txt::Kind::Number);
    box->setDecimals(count ? 0 : 2);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setFixedWidth(count ? 50 : 110);
    box->setAlignment(Qt::AlignRight);
    return box;
  };
  // One page a filter: its options, its two buttons and its totals.
  auto page = [&](const char* caption, ChassisLayout kind, const char* optionsCaption,
                  std::vector<QRadioButton*>& options, controls::btn*& filterButton, const char* filterName,
                  const char* filterCaption, controls::btn*& allButton, const char* allName) {
    auto* w = new QWidget(pages);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(4, 2, 4, 2);
    if (kind == ChassisLayout::Financier) {
      lsthyp = new QListWidget(w);
      lsthyp->setObjectName("lsthyp");
      lsthyp->setFixedWidth(200);
      lsthyp->setMaximumHeight(110);
      // Without an open hyp table the list stays empty, and the financier filter then has nothing
      // to select.
      if (engine::Table* hyp = shell_.session.workspace().byAlias("hyp")) {
        engine::TablePlace keep(*hyp);
        hyp->setOrder("name");
        for (hyp->goTop(); !hyp->eof(); hyp->skip()) {
          auto* item = new QListWidgetItem(
              QString::fromStdString(hyp->trimmed("name") + "  (" + hyp->trimmed("code") + ")"), lsthyp);
          // The bare code is kept with the item, so filterLayout() need not take the shown name
          // and code apart.
          item->setData(Qt::UserRole, QString::fromStdString(hyp->trimmed("code")));
        }
      }
      row->addWidget(lsthyp);
    }
    auto* box = new QGroupBox(optionsCaption, w);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(4, 2, 4, 2);
    const auto captions = pl::filterOptions(kind);
    for (std::size_t i = 0; i < captions.size(); ++i) {
      auto* o = new QRadioButton(QString::fromStdString(captions[i]), box);
      o->setObjectName(QString("opt%1%2").arg(filterName).arg(i + 1));
      // Options run down, three to a column: the fifth, i = 4, lands in row 1 of column 1, both
      // counted from 0.
      grid->addWidget(o, static_cast<int>(i % 3), static_cast<int>(i / 3));
      options.push_back(o);
    }
    // The last option starts checked, the same one chosen() falls back to. back() needs at least
    // one caption, so filterOptions() must not return an empty list for a page.
    options.back()->setChecked(true);
    row->addWidget(box);
    auto* buttons = new QVBoxLayout;
    filterButton = new controls::btn(w, (std::string("cmd") + filterName + "filter").c_str(), filterCaption);
    allButton = new controls::btn(w, allName, "All Data");
    buttons->addWidget(filterButton);
    buttons->addWidget(allButton);
    row->addLayout(buttons);
    pages->addTab(w, caption);
    return w;
  };
  QWidget* hypPage = page("Financer Wise", ChassisLayout::Financier, "Select Payment Type", opthyp, cmdhypfilter,
                          "hyp", "Selected Financer Only", cmdhypall, "cmdhypall");
  QWidget* rtoPage = page("Rto Wise", ChassisLayout::Rto, "Select FilterType", optrto, cmdrtofilter, "rto",
                          "Set Filter", cmdrtoall, "cmdrtoall");
  QWidget* insPage = page("Insurance Wise", ChassisLayout::Insurance, "Select FilterType", optins, cmdinsfilter,
                          "ins", "Set Filter", cmdinsall, "cmdinsall");
  // The totals of every page, below its buttons.
  auto totals = [&](QWidget* p, const char* amountCaption, const char* paidCaption, const char* names[4]) {
    auto* g = new QGridLayout;
    controls::txt* boxes[4];
    // The names alternate amount and count, so odd positions become count boxes: on the financier
    // page txthypamt and txthyprec get two decimals, txthypent and txthyprecent none. The boxes
    // are also handed out by position below, so a names array must keep this order.
    for (int i = 0; i < 4; ++i) boxes[i] = totalBox(p, names[i], i % 2 == 1);
    g->addWidget(new QLabel(amountCaption, p), 0, 0);
    g->addWidget(boxes[0], 0, 1);
    g->addWidget(new QLabel("Entries", p), 0, 2);
    g->addWidget(boxes[1], 0, 3);
    g->addWidget(new QLabel(paidCaption, p), 1, 0);
    g->addWidget(boxes[2], 1, 1);
    g->addWidget(boxes[3], 1, 3);
    // The cast relies on the page lambda giving its widget a QHBoxLayout.
    static_cast<QHBoxLayout*>(p->layout())->addLayout(g);
    return std::array<controls::txt*, 4>{boxes[0], boxes[1], boxes[2], boxes[3]};
  };
  const char* hypNames[4] = {"txthypamt", "txthypent", "txthyprec", "txthyprecent"};
  const char* rtoNames[4] = {"txtrtoamt", "txtrtoent", "txtrtopaid", "txtrtopaident"};
  const char* insNames[4] = {"txtinsamt", "txtinsent", "txtinspaid", "txtinspaident"};
  auto h = totals(hypPage, "Hyp.Amount", "Hyp.Received", hypNames);
  txthypamt = h[0], txthypent = h[1], txthyprec = h[2], txthyprecent = h[3];
  auto r = totals(rtoPage, "Rto.Amount", "Paid Amount", rtoNames);
  txtrtoamt = r[0], txtrtoent = r[1], txtrtopaid = r[2], txtrtopaident = r[3];
  auto i = totals(insPage, "Insur.Amount", "Paid Amount", insNames);
  txtinsamt = i[0], txtinsent = i[1], txtinspaid = i[2], txtinspaident = i[3];
  lower->addWidget(pages, 1);
  top->addLayout(lower);

  // The actions in one row below the pages, so the screen fits 1024 wide.
  auto* actions = new QHBoxLayout;
  cmdupdate = new controls::btn(this, "cmdupdate", "Update Data && Load Default Data");
  cmdprint = new controls::btn(this, "cmdprint", "Print");
  chkallcols = new QCheckBox("All Visible Cols.", this);
  chkallcols->setObjectName("chkallcols");
  chkallcols->setChecked(true);
  txtnocol = new controls::txt(this, "txtnocol", controls::txt::Kind::Number);
  txtnocol->setDecimals(0);
  txtnocol->setMaxLength(2);
  txtnocol->setValue(Value(0));
  txtnocol->setFixedWidth(50);
  cmdexit = new controls::btn(this, "cmdexit", "Exit");
  actions->addWidget(cmdupdate);
  actions->addSpacing(16);
  actions->addWidget(cmdprint);
  actions->addWidget(chkallcols);
  actions->addWidget(new QLabel("No. Col. To Print", this));
  actions->addWidget(txtnocol);
  actions->addStretch(1);
  actions->addWidget(cmdexit);
  top->addLayout(actions);

  connect(cmdload, &QPushButton::clicked, this, [this] { loadData(); });
  connect(cmdalldata, &QPushButton::clicked, this, [this] { defaultLayout(); });
  // These do the same as cmdalldata: they drop the filter but keep rows_ with its edits, unlike
  // cmdload, which reads the rows again.
  for (controls::btn* all : {cmdhypall, cmdrtoall, cmdinsall})
    connect(all, &QPushButton::clicked, this, [this] { defaultLayout(); });
  connect(cmdhypfilter, &QPushButton::clicked, this, [this] { filterLayout(ChassisLayout::Financier); });
  connect(cmdrtofilter, &QPushButton::clicked, this, [this] { filterLayout(ChassisLayout::Rto); });
  connect(cmdinsfilter, &QPushButton::clicked, this, [this] { filterLayout(ChassisLayout::Insurance); });
  connect(cmdupdate, &QPushButton::clicked, this, [this] { updateData(); });
  connect(cmdprint, &QPushButton::clicked, this, [this] { print(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { accept(); });

  loadData();
}

// Replaces rows_ with what the book and period in the boxes give. It ends in the default layout,
// so a filter set before is dropped too.
void invauto_rto_covernote::loadData() {
  pl::ChassisQuery q;
  q.book = book_;
  q.completeBook = chkcomplete->isChecked();
  q.from = stored(txtfrom);
  q.to = stored(txtto);
  try {
    rows_ = pl::loadChassisRows(shell_.session, context_, q);
  } catch (const LockCancelled&) {
    // The financier fill waited on a bill another seat holds and the user
    // stopped: nothing was filled, and the list stays empty.
    rows_.clear();
  }
  // Keeps the values as read, for updateData() to pass along with the edited rows. It has to be
  // taken before a cell can be typed, and edits must not touch it.
  loaded_ = rows_;
  fillGrid();
  defaultLayout();
}

// Turns every row into text cells, filtered or not, and leaves hiding to applyLayout(). Grid row n
// is therefore rows_[n], which typedCell() counts on. Locks follow setRows() because they are set
// by row number.
void invauto_rto_covernote::fillGrid() {
  const auto& fields = pl::chassisFields();
  std::vector<std::vector<QString>> cells;
  cells.reserve(rows_.size());
  for (const pl::ChassisRow& row : rows_) {
    std::vector<QString> r;
    r.reserve(fields.size());
    for (const pl::ChassisField& f : fields) r.push_back(QString::fromStdString(pl::shownValue(row, f.name)));
    cells.push_back(std::move(r));
  }
  grid->setRows(std::move(cells));
  for (std::size_t r = 0; r < rows_.size(); ++r)
    if (rows_[r].locked) grid->setRowLocked(static_cast<int>(r), true);
}

// Sets column order, editable columns and visible rows for a layout. It reads filter_, so callers
// set that first. Dropped rows are only hidden, which keeps the numbering of rows_: if just rows 0
// and 3 match, the second visible row is still row 3.
void invauto_rto_covernote::applyLayout(ChassisLayout layout) {
  grid->setColumnOrder(pl::layoutColumns(layout));
  grid->setEditable(pl::editableColumns(layout));
  for (std::size_t r = 0; r < rows_.size(); ++r)
    grid->setRowHidden(static_cast<int>(r), !pl::keeps(filter_, rows_[r]));
  showTotals();
  grid->clearSelection();
  // An invalid index takes the cursor off its old cell, which may lie in a row just hidden, before
  // moveToEditable() is called.
  grid->setCurrentIndex({});
  grid->moveToEditable(true, true);
  if (layout == ChassisLayout::Default) grid->fitColumns();
  grid->setFocus();
}

// Clears filter_ first, as both the heading and the layout read it. Nothing is loaded again, so
// edits typed so far remain.
void invauto_rto_covernote::defaultLayout() {
  filter_ = {};
  heading_ = pl::chassisHeading(filter_, "", chkcomplete->isChecked(), stored(txtfrom), stored(txtto));
  applyLayout(ChassisLayout::Default);
}

// Gives the 0-based number of the checked button, or of the last one when none is checked: three
// unchecked buttons give 2.
int invauto_rto_covernote::chosen(const std::vector<QRadioButton*>& options) const {
  for (std::size_t i = 0; i < options.size(); ++i)
    if (options[i]->isChecked()) return static_cast<int>(i);
  return static_cast<int>(options.size()) - 1;
}

// Collects the new filter in a local, so leaving early for want of a financier keeps the old
// filter_, heading and layout in force.
void invauto_rto_covernote::filterLayout(ChassisLayout page) {
  pl::ChassisFilter f;
  f.layout = page;
  std::string financierName;
  if (page == ChassisLayout::Financier) {
    QListWidgetItem* item = lsthyp->currentItem();
    if (!item || !item->isSelected()) {
      shell_.session.ui().message("Please Select At Least One Financer", "ORV:Error", MsgIcon::Stop);
      cmdhypall->setFocus();
      return;
    }
    f.financier = item->data(Qt::UserRole).toString().toStdString();
    f.option = chosen(opthyp);
    // The name is for the heading alone. If the table is not open or the code is not found it
    // stays empty, and the filter still goes by the code.
    if (engine::Table* hyp = shell_.session.workspace().byAlias("hyp")) {
      engine::TablePlace keep(*hyp);
      hyp->setOrder("code");
      if (hyp->seek(f.financier)) financierName = hyp->trimmed("name");
    }
  } else {
    f.option = chosen(page == ChassisLayout::Rto ? optrto : optins);
  }
  filter_ = f;
  heading_ = pl::chassisHeading(filter_, financierName, chkcomplete->isChecked(), stored(txtfrom), stored(txtto));
  applyLayout(page);
}

// Refreshes the boxes of all three pages, not just the one in front, from a single set of totals
// over rows_ under filter_.
void invauto_rto_covernote::showTotals() {
  totals_ = pl::chassisTotals(rows_, filter_);
  auto amount = [](controls::txt* box, const Amount& a) { box->setValue(Value(a.text())); };
  auto count = [](controls::txt* box, int n) { box->setValue(Value(n)); };
  amount(txthypamt, totals_.hypamt);
  count(txthypent, totals_.hypamtRows);
  amount(txthyprec, totals_.hyprec);
  count(txthyprecent, totals_.hyprecRows);
  amount(txtrtoamt, totals_.rtoamt);
  count(txtrtoent, totals_.rtoamtRows);
  amount(txtrtopaid, totals_.rtopaid);
  count(txtrtopaident, totals_.rtopaidRows);
  amount(txtinsamt, totals_.insuramt);
  count(txtinsent, totals_.insuramtRows);
  amount(txtinspaid, totals_.inspaidAmt);
  count(txtinspaident, totals_.inspaidRows);
}

// Takes a typed cell into rows_ through applyEdit(), by row number and field name. When that
// returns false, no other cell is touched and the false goes back to the grid.
bool invauto_rto_covernote::typedCell(int row, int column, const QString& text) {
  const std::string field = grid->columns()[static_cast<std::size_t>(column)].name;
  if (!pl::applyEdit(rows_, static_cast<std::size_t>(row), field, text.toStdString())) return false;
  // A bill's field shows on every row of the bill at once.
  const std::string& unq = rows_[static_cast<std::size_t>(row)].unq;
  // If rows 2, 3 and 7 share one unq, typing in row 3 rewrites this column in rows 2 and 7, hidden
  // ones included. The text is read back from rows_, so those cells show the stored value rather
  // than the typed one.
  for (std::size_t r = 0; r < rows_.size(); ++r)
    if (static_cast<int>(r) != row && rows_[r].unq == unq)
      grid->setValue(static_cast<int>(r), column, QString::fromStdString(pl::shownValue(rows_[r], field)));
  return true;
}

// Passes the rows as loaded and as edited to updateChassisRows(). A refusal returns before the
// reload, so the typed edits stay on the screen.
void invauto_rto_covernote::updateData() {
  const pl::ChassisUpdate done = pl::updateChassisRows(shell_.session, context_, loaded_, rows_);
  // This one refusal is known by its exact text and gets no message here; wording it differently
  // in updateChassisRows() would bring one up.
  if (!done.refusal.empty() && done.refusal != "You are not authorized") {
    shell_.session.ui().message(done.refusal, "ORV:Error", MsgIcon::Stop);
    return;
  }
  if (!done.refusal.empty()) return;
  const std::string kept = pl::keptMessage(done);
  if (!kept.empty()) shell_.session.ui().message(kept, "ORV:Message", MsgIcon::Information);
  loadData();
}

// Takes the visible columns with their screen widths, but passes all of rows_ along with filter_,
// so picking the rows is left to printChassisRows().
void invauto_rto_covernote::print() {
  std::vector<programs::inv::PrintColumn> columns;
  for (int c : grid->visibleColumns())
    columns.push_back({grid->columns()[static_cast<std::size_t>(c)].name, "", grid->columnWidth(c)});
  // With chkallcols ticked the typed number is overwritten: twelve visible columns put 12 in the
  // box. Unticked, the box's own number counts, and its starting 0 is refused below.
  if (chkallcols->isChecked()) txtnocol->setValue(Value(static_cast<int>(columns.size())));
  const long count = static_cast<long>(txtnocol->value().asNumber());
  if (count <= 0) {
    shell_.session.ui().message("Please Enter No. Col. To Print", "ORV:Error", MsgIcon::Stop);
    txtnocol->setFocus();
    return;
  }
  report::xmlobj xmlobj(shell_.session, shell_.company);
  pl::printChassisRows(xmlobj, heading_, columns, count, rows_, filter_);
  xmlobj.xmlshow();
}

// The screen lives just for the modal run and returns nothing: edits last only if updateData()
// wrote them before it closed.
void openinvauto_rto_covernote(Shell& shell, const programs::inv::DocumentContext& context) {
  invauto_rto_covernote screen(shell, context);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::inv
