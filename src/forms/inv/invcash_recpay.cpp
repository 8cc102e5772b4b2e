/*
 * Works on two parallel copies of the invoice list: rows_ is what the grid shows and the user
 * edits, stored_ is what was last read or written. Loading fills both, an edited cell changes
 * rows_ alone, and leaving the row, F10 or closing the dialog goes through storeRow, which
 * compares the copies and writes the receipt if they differ. A grid row number is also the index
 * into both vectors, so none of the three may be sorted or trimmed alone. filling_ marks changes
 * the code itself makes to the grid, which must not come back as user edits.
 */
#include "forms/inv/invcash_recpay.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "engine/number.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "lib/number_format.h"
#include "report/xmlobj.h"

namespace orv::forms::inv {

namespace pi = programs::inv;
using engine::Value;

namespace {

// For a box of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so erase empties the
// string.
std::string stored(const controls::txt* box) {
  std::string t = box->value().asText();
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

// The item has no parent; setItem hands it to the table, which then owns it. Without
// ItemIsEditable the table opens no editor on the cell, whatever the grid's edit triggers say.
QTableWidgetItem* cell(const std::string& text, bool editable, Qt::Alignment align = Qt::AlignLeft) {
  auto* item = new QTableWidgetItem(QString::fromStdString(text));
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (editable) flags |= Qt::ItemIsEditable;
  item->setFlags(flags);
  item->setTextAlignment(align | Qt::AlignVCenter);
  return item;
}

// Compares just the three fields takeCell can change. The amounts are compared as Amount and not
// as raw doubles.
bool sameMark(const pi::CashRow& a, const pi::CashRow& b) {
  return a.recyn == b.recyn && a.hypdate == b.hypdate && Amount::ofNumber(a.hyprec) == Amount::ofNumber(b.hyprec);
}

}  // namespace

invcash_recpay::invcash_recpay(Shell& shell, const pi::DocumentContext& context)
    : shell_(shell), context_(context), ctx_(shell.session, shell.company, "INVCASH_RECPAY.SCX") {
  setObjectName("invcash_recpay");
  ctx_.attach(this);
  setWindowTitle("Cash Invoices Due & Receipt");
  setWindowState(Qt::WindowMaximized);
  auto* top = new QVBoxLayout(this);

  auto* choices = new QHBoxLayout;
  auto dateBox = [&](const char* name, const std::string& value) {
    auto* box = new controls::txt(this, name, controls::txt::Kind::Date);
    box->datecheck = false;
    box->setValue(Value::date(value));
    box->setFixedWidth(100);
    return box;
  };
  auto numberBox = [&](const char* name, double value) {
    auto* box = new controls::txt(this, name, controls::txt::Kind::Number);
    box->setDecimals(0);
    // Six characters hold numbers up to 999999, the default of "Bill To", so the opening range
    // reaches the highest number that can be typed.
    box->setMaxLength(6);
    box->setValue(Value(value));
    box->setFixedWidth(80);
    return box;
  };
  txtfrom = dateBox("txtfrom", shell.company.dtbegfyr);
  txtto = dateBox("txtto", shell.company.dtendfyr);
  txtbillfrom = numberBox("txtbillfrom", 1);
  txtbillto = numberBox("txtbillto", 999999);
  choices->addWidget(new QLabel("From", this));
  choices->addWidget(txtfrom);
  choices->addWidget(new QLabel("To", this));
  choices->addWidget(txtto);
  choices->addSpacing(16);
  choices->addWidget(new QLabel("Bill From", this));
  choices->addWidget(txtbillfrom);
  choices->addWidget(new QLabel("Bill To", this));
  choices->addWidget(txtbillto);
  auto* filter = new QGroupBox(this);
  filter->setObjectName("optfilter");
  auto* fl = new QHBoxLayout(filter);
  // Radio buttons under one parent exclude each other, so filter has to stay the parent of these
  // three.
  optpending = new QRadioButton("Pending", filter);
  optreceived = new QRadioButton("Received", filter);
  optall = new QRadioButton("All", filter);
  optpending->setObjectName("optpending");
  optreceived->setObjectName("optreceived");
  optall->setObjectName("optall");
  for (auto* o : {optpending, optreceived, optall}) fl->addWidget(o);
  // Set before the loadData() that ends the constructor, so the first list holds pending bills.
  optpending->setChecked(true);
  choices->addWidget(filter);
  cmdload = new controls::btn(this, "cmdload", "Load Data");
  choices->addWidget(cmdload);
  choices->addStretch(1);
  top->addLayout(choices);

  grid = new controls::mygrid(this, "grid1");
  grid->setColumnCount(ColCount);
  const auto columns = pi::cashGridColumns();
  QStringList headings;
  for (const auto& c : columns) headings << QString::fromStdString(c.heading);
  grid->setHorizontalHeaderLabels(headings);
  // Headings and widths are taken by position, so cashGridColumns() must give its fields in the
  // order of the Column enum and at least ColCount of them.
  for (int i = 0; i < ColCount; ++i) grid->setColumnWidth(i, columns[static_cast<std::size_t>(i)].width);
  // Dragging a heading changes the visual order only. The logical indexes stay, so the Col
  // constants keep addressing the right cells, and print() translates between the two.
  grid->horizontalHeader()->setSectionsMovable(true);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                        QAbstractItemView::EditKeyPressed);
  // Arrows move between the bills; Tab leaves the list for the controls
  // below it, which it could not reach while bills were listed.
  grid->setTabKeyNavigation(false);
  top->addWidget(grid, 1);

  auto* bottom = new QHBoxLayout;
  txtbillsearch = numberBox("txtbillsearch", 0);
  txtbillsearch->setFixedWidth(70);
  auto totalBox = [&](const char* name) {
    auto* box = new controls::txt(this, name, controls::txt::Kind::Number);
    box->setDecimals(0);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setFixedWidth(90);  // the bottom row fits 1024 wide too
    box->setAlignment(Qt::AlignRight);
    return box;
  };
  txtbillamt = totalBox("txtbillamt");
  txtrecamt = totalBox("txtrecamt");
  txtdueamt = totalBox("txtdueamt");
  bottom->addWidget(new QLabel("Bill Search", this));
  bottom->addWidget(txtbillsearch);
  bottom->addSpacing(16);
  bottom->addWidget(new QLabel("Bill Amount", this));
  bottom->addWidget(txtbillamt);
  bottom->addWidget(new QLabel("Received Amount", this));
  bottom->addWidget(txtrecamt);
  bottom->addWidget(new QLabel("Due Amt", this));
  bottom->addWidget(txtdueamt);
  bottom->addStretch(1);
  cmdprint = new controls::btn(this, "cmdprint", "Print");
  chkallcols = new QCheckBox("All Visible Cols.", this);
  chkallcols->setObjectName("chkallcols");
  chkallcols->setChecked(true);
  cmdexit = new controls::btn(this, "cmdexit", "Exit");
  bottom->addWidget(cmdprint);
  bottom->addWidget(chkallcols);
  bottom->addWidget(cmdexit);
  top->addLayout(bottom);

  connect(cmdload, &QPushButton::clicked, this, [this] { loadData(); });
  connect(cmdprint, &QPushButton::clicked, this, [this] { print(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { accept(); });
  // itemChanged fires for setItem from showRow as well as for typing; without the filling_ test a
  // redraw would call takeCell, which redraws again.
  connect(grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (!filling_) takeCell(item->row(), item->column());
  });
  connect(grid, &QTableWidget::currentCellChanged, this, [this](int row, int col, int prevRow, int prevCol) {
    if (filling_ || (row == prevRow && col == prevCol)) return;
    // The row left keeps what was typed on it; the row arrived at is stored
    // as it stands (a tick set on it takes the bill amount and date).
    if (prevRow >= 0 && prevRow != row) storeRow(prevRow);
    // This runs for a move inside the row too: typing Y and stepping to the next column stores the
    // receipt without leaving the bill.
    if (row >= 0) storeRow(row);
  });
  txtbillsearch->installEventFilter(this);
  grid->installEventFilter(this);

  heading_ = pi::cashListHeading(stored(txtfrom), stored(txtto));
  loadData();
}

pi::CashListQuery invcash_recpay::query() const {
  pi::CashListQuery q;
  q.book = context_.bkcode21;
  q.from = stored(txtfrom);
  q.to = stored(txtto);
  // The cast drops any fraction of the typed number.
  q.billFrom = static_cast<long>(txtbillfrom->value().asNumber());
  q.billTo = static_cast<long>(txtbillto->value().asNumber());
  // Pending is the fallback when neither of the other two buttons is checked.
  q.filter = optreceived->isChecked() ? pi::ReceiptFilter::Received
             : optall->isChecked()    ? pi::ReceiptFilter::All
                                      : pi::ReceiptFilter::Pending;
  return q;
}

// Both copies are emptied before the range check, so a refused range leaves an empty grid and
// totals of no rows, not the previous bills under new choices.
void invcash_recpay::loadData() {
  rows_.clear();
  stored_.clear();
  const pi::CashListQuery q = query();
  const std::string error = pi::cashListRangeError(q);
  if (!error.empty()) {
    fillGrid();
    // The message text also picks the box to focus: "Bill Upto Invalid" leads to txtbillto and
    // other texts to txtto. Rewording that message in cashListRangeError() means changing the
    // comparison here.
    shell_.session.ui().message(error, "ORV:Error", MsgIcon::Stop);
    (error == "Bill Upto Invalid" ? txtbillto : txtto)->setFocus();
    return;
  }
  rows_ = pi::cashInvoices(shell_.session, q);
  // Equal copies mean nothing is pending; from here on a difference stands for a change not yet
  // written.
  stored_ = rows_;
  fillGrid();
  if (!rows_.empty()) {
    // Without the flag, selecting the first cell would run storeRow on a bill the user has not
    // touched.
    filling_ = true;
    // Picks the column now standing leftmost, which after a drag need not be ColBn.
    grid->setCurrentCell(0, grid->horizontalHeader()->logicalIndex(0));
    filling_ = false;
  }
}

void invcash_recpay::fillGrid() {
  // Clearing and resizing can move the current cell. The flag keeps that from reaching storeRow
  // with row numbers of the old list.
  filling_ = true;
  grid->clearContents();
  grid->setRowCount(static_cast<int>(rows_.size()));
  for (int r = 0; r < static_cast<int>(rows_.size()); ++r) showRow(r);
  filling_ = false;
  showTotals();
}

// Rebuilds the row's items from rows_. The earlier value of filling_ is put back, not simply
// false, because fillGrid calls this in a loop and needs its own guard to last until the end.
void invcash_recpay::showRow(int r) {
  const bool was = filling_;
  filling_ = true;
  const pi::CashRow& row = rows_[static_cast<std::size_t>(r)];
  grid->setItem(r, ColBn, cell(row.bn, false));
  grid->setItem(r, ColBndt, cell(row.bndt, false));
  grid->setItem(r, ColNetamt, cell(fixedWidth(row.netamt, 12, 2), false, Qt::AlignRight));
  grid->setItem(r, ColMasname, cell(row.masname, false));
  grid->setItem(r, ColMascity, cell(row.mascity, false));
  grid->setItem(r, ColRecyn, cell(row.recyn ? "Y" : "N", true, Qt::AlignHCenter));
  grid->setItem(r, ColHypdate, cell(row.hypdate.empty() ? "" : c8toc(row.hypdate), true));
  // A zero amount shows as an empty cell, and takeCell reads an empty cell back as 0, so the two
  // directions agree.
  grid->setItem(r, ColHyprec, cell(row.hyprec == 0 ? "" : fixedWidth(row.hyprec, 12, 2), true, Qt::AlignRight));
  filling_ = was;
}

// Sums rows_, not stored_. It runs after a fill and after storeRow, so a typed amount enters the
// totals when its row is stored and not while it is being typed.
void invcash_recpay::showTotals() {
  const pi::CashTotals t = pi::cashTotals(rows_);
  // The boxes show whole rupees, rounded from the exact sums.
  auto rupee = [](const Amount& sum) { return Value(sum.roundedToRupee().toNumber()); };
  txtbillamt->setValue(rupee(t.billed));
  txtrecamt->setValue(rupee(t.received));
  txtdueamt->setValue(rupee(t.due()));
}

// Takes a typed cell into rows_ without writing it; the header is reached later through storeRow.
void invcash_recpay::takeCell(int r, int column) {
  if (r < 0 || r >= static_cast<int>(rows_.size())) return;
  pi::CashRow& row = rows_[static_cast<std::size_t>(r)];
  const QString text = grid->item(r, column) ? grid->item(r, column)->text().trimmed() : QString();
  if (column == ColRecyn) {
    // The first letter decides, in either case: "yes" and "True" give Y, while "no", other text or
    // an emptied cell gives N.
    row.recyn = text.startsWith('Y', Qt::CaseInsensitive) || text.startsWith('T', Qt::CaseInsensitive);
  } else if (column == ColHypdate) {
    const Date d = Date::fromTyped(text.toStdString());
    row.hypdate = d.empty() ? std::string() : d.stored();
  } else if (column == ColHyprec) {
    row.hyprec = text.toDouble();
  } else {
    return;
  }
  // showRow replaces the row's items, including the edited one, so its text has to be read before
  // this call.
  showRow(r);  // the value as the list keeps it
}

// Brings one bill and its header into agreement. A row equal to its stored copy costs no write, so
// calling this on every cell move is cheap and repeated calls do no harm.
void invcash_recpay::storeRow(int r) {
  if (r < 0 || r >= static_cast<int>(rows_.size())) return;
  pi::CashRow& row = rows_[static_cast<std::size_t>(r)];
  // Comes before the comparison so that an amount or date filled in by markReceived counts as a
  // change and is written with the tick.
  if (row.recyn) pi::markReceived(row);
  pi::CashRow& last = stored_[static_cast<std::size_t>(r)];
  if (!sameMark(row, last) || (row.recyn && !last.recyn)) {
    if (pi::storeReceipt(shell_.session, context_.menuid1, row) == pi::ReceiptStore::Stored) {
      // Moves the baseline forward; otherwise the next visit to the row would write the same
      // receipt again.
      last = row;
    } else {
      // Not written: the list shows what the header holds.
      row.hyprec = last.hyprec;
      row.hypdate = last.hypdate;
      row.recyn = last.recyn;
    }
  }
  // Redrawn on both outcomes, since markReceived or a refused write may have changed the row after
  // the user typed.
  showRow(r);
  showTotals();
}

void invcash_recpay::markCurrent() {
  const int r = grid->currentRow();
  if (r < 0 || r >= static_cast<int>(rows_.size())) return;
  // storeRow calls markReceived just for rows already ticked, so a pending bill has to be marked
  // here first.
  pi::markReceived(rows_[static_cast<std::size_t>(r)]);
  storeRow(r);
  // The grid is the timer's context object, so the call is dropped if the grid is destroyed within
  // the 100 ms.
  QTimer::singleShot(100, grid, [g = grid] { g->setFocus(); });
}

// Goes to the first listed bill with the wanted number. Zero or less is ignored; with no match the
// current cell stays, but the focus still moves to the grid.
void invcash_recpay::billSearch() {
  const long wanted = static_cast<long>(txtbillsearch->value().asNumber());
  if (wanted <= 0) return;
  for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
    if (pi::billNumberValue(rows_[static_cast<std::size_t>(r)].bn) == wanted) {
      // Keeps the user's column, or takes column 0 if there is no current cell. The move fires
      // currentCellChanged, so the bill being left is stored as on an arrow key.
      grid->setCurrentCell(r, grid->currentColumn() < 0 ? 0 : grid->currentColumn());
      break;
    }
  }
  QTimer::singleShot(100, grid, [g = grid] { g->setFocus(); });
}

void invcash_recpay::print() {
  // The columns on screen, in their present order and widths.
  std::vector<pi::PrintColumn> visible;
  const auto fields = pi::cashGridColumns();
  for (int v = 0; v < ColCount; ++v) {
    // v counts positions on screen and fields is in logical order. With ColMasname dragged to the
    // front, v = 0 gives logical 3, and fields[3] is printed first.
    const int logical = grid->horizontalHeader()->logicalIndex(v);
    if (grid->isColumnHidden(logical)) continue;
    pi::PrintColumn c = fields[static_cast<std::size_t>(logical)];
    c.width = grid->columnWidth(logical);
    visible.push_back(c);
  }
  // Ticked, the box prints the visible columns and remembers their number. Unticked, that number
  // limits the print: after a ticked print with 5 columns, 8 visible ones are cut to the first 5.
  // Before a ticked print it is 0, which leads to the message below.
  if (chkallcols->isChecked()) printColumns_ = static_cast<long>(visible.size());
  if (printColumns_ <= 0) {
    shell_.session.ui().message("Please Enter No. Col. To Print", "ORV:Error", MsgIcon::Stop);
    return;
  }
  if (static_cast<long>(visible.size()) > printColumns_) visible.resize(static_cast<std::size_t>(printColumns_));
  report::xmlobj xmlobj(shell_.session, shell_.company);
  // rows_ holds typed cells as soon as they are committed, so the print matches the screen even
  // for a row not yet stored.
  pi::printCashList(xmlobj, heading_, visible, rows_);
  xmlobj.xmlshow();
}

// Both keys return without the base class. eventFilter calls this directly, so the two keys have
// one handler wherever they were pressed.
void invcash_recpay::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F7) {
    txtbillsearch->setFocus();
    return;
  }
  if (event->key() == Qt::Key_F10) {
    markCurrent();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool invcash_recpay::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // F7 and F10 reach the screen whichever control has the focus.
    if (key == Qt::Key_F7 || key == Qt::Key_F10) {
      keyPressEvent(static_cast<QKeyEvent*>(event));
      return true;
    }
    if (watched == txtbillsearch && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
      billSearch();
      // Returning true stops Enter here; passed on, QDialog could take it as a press of its
      // default button.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// accept, reject, Esc and the window's close button end in done(), which makes this the one place
// to save the last row. A refused write does not hold the dialog open.
void invcash_recpay::done(int result) {
  // What was typed on the present row is kept as on any move.
  if (grid->currentRow() >= 0) storeRow(grid->currentRow());
  QDialog::done(result);
}

void openinvcash_recpay(Shell& shell, const pi::DocumentContext& context) {
  // The screen lives on the stack, so runModal has to return before it is destroyed.
  invcash_recpay screen(shell, context);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::inv
