/*
 * Keeps one snapshot of register rows, rows_, and shows it in a grid where grid row i is rows_[i].
 * rebuild() refills both together, so a row number or a reference into rows_ taken earlier does
 * not hold after it. The constructor fixes the godown and the kind for the life of the dialog.
 * add() and edit() ask the stock programs for leave and then go through openEntry(), while del()
 * hands the key to them directly; all three end in a fresh read. Buttons and function keys meet in
 * the same methods.
 */
#include "forms/inv/invgodownshow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "forms/inv/invgodownprdadd.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"

namespace orv::forms::inv {

namespace ps = programs::stock;

invgodownshow::invgodownshow(Shell& shell, GodownBrowse call, QWidget* parent)
    : QDialog(parent), shell_(shell), call_(std::move(call)), ctx_(shell.session, shell.company, "INVGODOWNSHOW.SCX") {
  setObjectName("invgodownshow");
  ctx_.attach(this);
  setWindowTitle(call_.bkSub21 == ps::GodownKind::Inward ? "Godown Inward" : "Godown Outward");
  // The title bar offers no close button; Exit and Escape both leave through reject().
  setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
  setModal(true);

  grid = new controls::mygrid(this, "grid1");
  // The heading list, the width list and the cells array in rebuild() must all keep these eleven
  // columns in the same order.
  grid->cols = 11;
  grid->colsheading = "Date,Make,Model,Sr.No,Qty,Person,Taxi No,Mobile,G.R.No,*,Color";
  grid->colswidth = "80,90,120,130,45,100,80,90,100,20,70";
  grid->my_init();
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setTabKeyNavigation(false);
  grid->verticalHeader()->setVisible(false);

  txtdate = new controls::txt(this, "txtdate", controls::txt::Kind::Date);
  txtdate->datecheck = false;
  txtdate->setValue(engine::Value(Date::today().stored()));
  txtdate->setFixedWidth(100);
  cmdsearch = new controls::btn(this, "cmdsearch", "Search");
  cmdadd = new controls::btn(this, "cmdadd", "Add (F2)");
  cmdedit = new controls::btn(this, "cmdedit", "Edit (F3)");
  cmddel = new controls::btn(this, "cmddel", "Del (F4)");
  cmdexit = new controls::btn(this, "cmdexit", "Exit");
  connect(cmdsearch, &QPushButton::clicked, this, [this] { search(); });
  connect(cmdadd, &QPushButton::clicked, this, [this] { add(); });
  connect(cmdedit, &QPushButton::clicked, this, [this] { edit(); });
  connect(cmddel, &QPushButton::clicked, this, [this] { del(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });

  auto* bottom = new QHBoxLayout;
  auto* dateLabel = new QLabel("Date", this);
  dateLabel->setBuddy(txtdate);
  bottom->addWidget(dateLabel);
  bottom->addWidget(txtdate);
  bottom->addWidget(cmdsearch);
  bottom->addStretch(1);
  for (QWidget* w : std::initializer_list<QWidget*>{cmdadd, cmdedit, cmddel, cmdexit}) bottom->addWidget(w);
  auto* top = new QVBoxLayout(this);
  top->addWidget(grid, 1);
  top->addLayout(bottom);
  QWidget* order[] = {grid, txtdate, cmdsearch, cmdadd, cmdedit, cmddel, cmdexit};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  setMinimumSize(960, 560);
  resize(1000, 600);
  // Comes after the buttons are created, because rebuild() also switches cmdedit and cmddel.
  rebuild();
  grid->setFocus();
}

// Returns -1 unless rows_ has an entry for the grid's row, so a caller needs one test before it
// indexes rows_.
int invgodownshow::currentRow() const {
  const int row = grid->currentRow();
  return row >= 0 && row < static_cast<int>(rows_.size()) ? row : -1;
}

void invgodownshow::rebuild() {
  rows_ = ps::godownRows(shell_.session, call_.bkSub21, call_.gdwnCd21);
  grid->clearContents();
  grid->setRowCount(static_cast<int>(rows_.size()));
  for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
    const ps::GodownRow& r = rows_[static_cast<std::size_t>(i)];
    // Same order as the column headings; index 4 is the quantity, the one column set to the right.
    const std::string cells[] = {r.date, r.make, r.model, r.batch, r.qty, r.person, r.taxi, r.mobile, r.grCon, r.mark, r.color};
    for (int c = 0; c < 11; ++c) {
      auto* item = new QTableWidgetItem(QString::fromStdString(cells[c]));
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      if (c == 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      grid->setItem(i, c, item);
    }
  }
  // Seven rows put the cursor on row 6. An empty register sets no current cell, and Edit and Del
  // are switched off below.
  if (!rows_.empty()) grid->setCurrentCell(static_cast<int>(rows_.size()) - 1, 0);
  cmdedit->setEnabled(!rows_.empty());
  cmddel->setEnabled(!rows_.empty());
}

void invgodownshow::openEntry(bool addmode, const std::string& unq) {
  GodownEntryCall call;
  call.addmode21 = addmode;
  // A new entry has no key yet, so the marker "zzz" travels in its place and the unq argument is
  // not used.
  call.unq21 = addmode ? "zzz" : unq;
  call.godowncd21 = call_.gdwnCd21;
  call.godowntype21 = call_.bkSub21;
  call.menuid1 = call_.menuid1;
  // A new entry starts with the make of the row under the cursor; without a row the call's own
  // make stays as it is.
  if (const int row = currentRow(); addmode && row >= 0) call.make = rows_[static_cast<std::size_t>(row)].makeCode;
  // The callback reaches back into this dialog, which must therefore outlive the entry screen that
  // holds it.
  call.saved = [this] { rebuild(); };
  openinvgodownprdadd(shell_, call);
  rebuild();
  grid->setFocus();
}

void invgodownshow::add() {
  if (!ps::mayAddGodownEntry(shell_.session, call_.menuid1)) return;
  openEntry(true, {});
}

void invgodownshow::edit() {
  const int row = currentRow();
  if (row < 0) return;
  // A copy and not a reference into rows_, since the rebuild() calls inside openEntry() replace
  // that vector.
  const std::string unq = rows_[static_cast<std::size_t>(row)].unq;
  if (!ps::mayEditGodownEntry(shell_.session, call_.bkSub21, call_.menuid1, unq)) return;
  openEntry(false, unq);
}

void invgodownshow::del() {
  const int row = currentRow();
  if (row < 0) return;
  ps::deleteGodownEntry(shell_.session, call_.bkSub21, call_.menuid1, rows_[static_cast<std::size_t>(row)].unq);
  // Runs whatever became of the deletion, and so moves the cursor to the last row in either case.
  rebuild();
  grid->setFocus();
}

void invgodownshow::search() {
  // Searches the rows already loaded, without a new read. A negative result leaves the cursor
  // where it was, and the focus still goes to the grid.
  const int row = ps::firstRowOfDate(rows_, txtdate->value().asText());
  if (row >= 0) grid->setCurrentCell(row, 0);
  grid->setFocus();
}

void invgodownshow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_F2: add(); return;
    case Qt::Key_F3: edit(); return;
    case Qt::Key_F4: del(); return;
    case Qt::Key_Escape: reject(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter means Search in the date box only. Elsewhere it falls through to QDialog, which
      // presses the default button if there is one.
      if (focusWidget() == txtdate) {
        search();
        return;
      }
      break;
    default: break;
  }
  QDialog::keyPressEvent(event);
}

void openinvgodownshow(Shell& shell, const GodownBrowse& call) {
  invgodownshow screen(shell, call);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::inv
