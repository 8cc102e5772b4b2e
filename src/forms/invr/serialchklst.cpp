/*
 * Shows product lines whose serial rows disagree with them, first the sales rows in a grid and
 * then the whole check as a workbook. Each View runs the check once and feeds both from that
 * result, so they cannot differ. The main screen guards its own closing with exiting_, while the
 * grid screen relies on ExitOnlyDialog.
 */
#include "forms/invr/serialchklst.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "forms/masters/master_list.h"
#include "programs/lines/serial_capture.h"
#include "programs/stock/serial_check.h"

namespace orv::forms::invr {

serialchklst::serialchklst(Shell& shell)
    : shell_(shell), ctx_(shell.session, shell.company, "SERIALCHKLST.SCX"), xmlobj_(shell.session, shell.company) {
  setObjectName("serialchklst");
  ctx_.attach(this);
  // The session supplies the word used in the title and the label, so with "Serial" the title
  // reads "Serial Check List".
  const std::string word = programs::lines::serialWord(shell.session);
  setWindowTitle(QString::fromStdString(word + " Check List"));
  setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  auto* box = new QVBoxLayout(this);
  box->addWidget(new QLabel(
      QString::fromStdString("Lines of products kept per " + word + " whose " + word + " rows do not agree with them."),
      this));
  auto* buttons = new QHBoxLayout;
  cmdview = new controls::btn(this, "cmdview", "&View Missmatch Data");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  buttons->addStretch(1);
  buttons->addWidget(cmdview);
  buttons->addWidget(cmdexit);
  box->addLayout(buttons);
  connect(cmdview, &QPushButton::clicked, this, [this] { view(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] {
    // Set before reject(), so that closeEvent lets through a close event that comes with leaving.
    // It is never cleared, which suits a screen built anew for each opening.
    exiting_ = true;
    reject();
  });
  cmdview->setFocus();
}

// The rows are read only while the grid is filled and the reference is not kept, so they need not
// outlive the constructor.
serialchkview::serialchkview(Shell& shell, const std::vector<programs::stock::SerialMismatch>& rows)
    : ctx_(shell.session, shell.company, "SERIALCHKVIEW.SCX") {
  setObjectName("serialchkview");
  ctx_.attach(this);
  setWindowTitle("Sales Missmatch Data");
  auto* box = new QVBoxLayout(this);
  grid = new controls::mygrid(this, "grid");
  // The count, both comma lists and the column numbers used below describe the same six columns
  // and must agree: the third entries, "Qty" and 70, belong to cell column 2.
  grid->cols = 6;
  grid->colsheading = "Code,Name,Qty,Serial Qty,Bill No.,Date";
  grid->colswidth = "70,260,70,80,90,90";
  grid->setMinimumSize(720, 300);
  grid->my_init();
  grid->setRowCount(static_cast<int>(rows.size()));
  const auto cell = [this](int row, int column, const std::string& text, bool number = false) {
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    // Leaving out the editable flag makes the cell read only, though it can still be selected.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (number) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->setItem(row, column, item);
  };
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const programs::stock::SerialMismatch& m = rows[static_cast<std::size_t>(i)];
    cell(i, 0, m.product);
    cell(i, 1, m.name);
    cell(i, 2, m.lineQty.text(), true);
    cell(i, 3, m.serialQty.text(), true);
    cell(i, 4, m.bn);
    cell(i, 5, Date::fromStored(m.date).display());
  }
  // Without rows there is no cell to make current.
  if (!rows.empty()) grid->setCurrentCell(0, 0);
  box->addWidget(grid, 1);
  auto* buttons = new QHBoxLayout;
  cmdclose = new controls::btn(this, "cmdclose", "&Close");
  buttons->addStretch(1);
  buttons->addWidget(cmdclose);
  box->addLayout(buttons);
  connect(cmdclose, &QPushButton::clicked, this, [this] { leave(); });
  grid->setFocus();
}

void serialchklst::view() {
  const programs::stock::SerialCheck check = programs::stock::serialCheckList(shell_.session);
  {
    // The view opens even with no sales rows, as an empty grid. The block destroys it before the
    // workbook is made.
    serialchkview sales(shell_, check.sales);
    masters::runModal(shell_.session, sales);
  }
  programs::stock::printSerialCheckList(xmlobj_, check, programs::lines::serialWord(shell_.session));
  xmlobj_.xmlshow();
}

void serialchklst::keyPressEvent(QKeyEvent* event) {
  // Esc is caught here because QDialog would reject without setting exiting_; other keys keep
  // their usual handling.
  if (event->key() == Qt::Key_Escape) {
    exiting_ = true;
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

// The close box does not close the screen; Exit (or Esc) does.
void serialchklst::closeEvent(QCloseEvent* event) {
  if (exiting_) QDialog::closeEvent(event);
  else event->ignore();
}

void openserialchklst(Shell& shell) {
  serialchklst screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::invr
