/*
 * Shows the premiums due as a modal, read-only table, filled once while the screen is built.
 * Control runs straight through the constructor: due dates are moved on, the list is read into
 * `rows_`, and each entry becomes the table row of the same index. The table isn't filled again,
 * so a later change in the data shows at the next opening.
 */
#include "forms/insure/i_warn.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "forms/masters/master_list.h"

namespace orv::forms::insure {

namespace pi = programs::insurance;

// Built at the first call and kept, so every caller gets the same object and may hold the
// reference.
const QColor& i_warn::lightGreen() {
  static const QColor c(144, 238, 144);
  return c;
}

const QColor& i_warn::lightRed() {
  static const QColor c(255, 182, 182);
  return c;
}

i_warn::i_warn(Shell& shell, const Date& today, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "I_WARN.SCX") {
  setObjectName("i_warn");
  ctx_.attach(this);
  setWindowTitle("Due Premium List");
  setModal(true);
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  // Must come before dueList, and with the same `today`: read first, the list would still show the
  // overdue dates from before the move.
  pi::rollDueDates(shell_.session, today);
  rows_ = pi::dueList(shell_.session, today);

  grdpolicy = new QTableWidget(static_cast<int>(rows_.size()), 3, this);
  grdpolicy->setObjectName("grdpolicy");
  grdpolicy->setHorizontalHeaderLabels({"Policy", "Company", "Due Date"});
  grdpolicy->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdpolicy->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Tab then leaves the table for Exit instead of walking from cell to cell.
  grdpolicy->setTabKeyNavigation(false);
  grdpolicy->verticalHeader()->setVisible(false);
  grdpolicy->setColumnWidth(0, 260);
  grdpolicy->setColumnWidth(1, 220);
  grdpolicy->setColumnWidth(2, 100);
  grdpolicy->setMinimumSize(610, 300);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const pi::DueRow& r = rows_[i];
    const QString cells[] = {QString::fromStdString(r.name), QString::fromStdString(r.company),
                             QString::fromStdString(c8toc(r.duedate))};
    for (int c = 0; c < 3; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      // The colour belongs to the item, not to the row, so each of the three cells has to be given
      // it.
      item->setBackground(r.ahead ? lightGreen() : lightRed());
      grdpolicy->setItem(static_cast<int>(i), c, item);
    }
  }
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  auto* top = new QVBoxLayout(this);
  top->addWidget(grdpolicy, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdexit);
  top->addLayout(buttons);
  setTabOrder(grdpolicy, cmdexit);
  grdpolicy->setFocus();
}

void i_warn::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

void openi_warn(Shell& shell) {
  i_warn screen(shell, Date::today());
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::insure
