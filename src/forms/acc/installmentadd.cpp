/*
 * Runs the instalment plan dialog of one bill. The constructor opens the plan into schedule_,
 * which the other methods share, and leaves it empty when a lock is cancelled; openinstallmentadd
 * then returns without showing the screen. cmdsave and editRow change the plan through the voucher
 * code, and refreshList afterwards rereads it and refills the list and total. Leaving goes through
 * cmdexit, which asks exitRefusal first and sets closing_ so that closeEvent lets the dialog go.
 */
#include "forms/acc/installmentadd.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "forms/acc/book_list.h"
#include "forms/acc/installmentlnadd.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "lib/locks.h"

namespace orv::forms::acc {

namespace pv = programs::vouchers;

namespace {

// Takes two neighbouring grid cells, the caption at column and the box at column + 1, so a box
// placed at column 2 also uses column 3.
controls::txt* box(QWidget* parent, QGridLayout* grid, int row, int column, const char* name, const char* caption,
                   controls::txt::Kind kind, int width) {
  grid->addWidget(new controls::lbl(parent, QString(name) + "lbl", caption), row, column);
  auto* t = new controls::txt(parent, name, kind);
  t->setFixedWidth(width);
  grid->addWidget(t, row, column + 1, Qt::AlignLeft);
  return t;
}

// Display only: read-only stops typing, and NoFocus also keeps Tab and mouse clicks from landing
// on the box.
void shown(controls::txt* t) {
  t->setReadOnly(true);
  t->setFocusPolicy(Qt::NoFocus);
}

}  // namespace

installmentadd::installmentadd(Shell& shell, const ScheduleHandOver& handOver, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "INSTALLMENTADD.SCX"), addMode_(handOver.addMode) {
  setObjectName("installmentadd");
  ctx_.attach(this);
  setWindowTitle("Installment Schedule");
  setModal(true);
  // No close box: only Exit closes the screen.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  try {
    // A cancelled lock must not escape the constructor. With schedule_ empty the widgets are still
    // built, since the code below and the methods use their pointers, and opened() reports false.
    schedule_ = pv::openSchedule(shell.session, handOver.headerAlias, handOver.linesAlias, handOver.book,
                                 handOver.billKey);
  } catch (const LockCancelled&) {
    schedule_.reset();
  }

  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  using Kind = controls::txt::Kind;
  txtdue = box(this, grid, 0, 0, "txtdue", "Due Amount", Kind::Number, 130);
  txtproduct = box(this, grid, 0, 2, "txtproduct", "Product", Kind::Text, 320);
  txtinstamt = box(this, grid, 1, 0, "txtinstamt", "Installment Amount", Kind::Number, 130);
  txtlatefee = box(this, grid, 1, 2, "txtlatefee", "LP Fee", Kind::Number, 100);
  txtnoinst = box(this, grid, 2, 0, "txtnoinst", "No. Of Installment", Kind::Number, 60);
  txtstart = box(this, grid, 2, 2, "txtstart", "Starting Date", Kind::Date, 110);
  for (controls::txt* t : {txtdue, txtproduct, txtinstamt}) shown(t);
  txtlatefee->setIntegerDigits(5);
  txtnoinst->setDecimals(0);
  txtnoinst->setIntegerDigits(4);  // a fourth digit is refused at Save with its message
  txtstart->datecheck = false;     // instalments fall due beyond the year
  // Save beside the boxes it takes, above the list it fills.
  cmdsavebtn = new controls::btn(this, "cmdsave", "&Save");
  grid->addWidget(cmdsavebtn, 2, 4);
  layout->addLayout(grid);

  lstinst = new controls::clist(this, "lstinst");
  lstinst->title = "Installments";
  layout->addWidget(lstinst, 1);
  lbltotal = new controls::lbl(this, "lbltotal", "Total");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(lbltotal);
  buttons->addStretch(1);
  cmdexitbtn = new controls::btn(this, "cmdexit", "E&xit");
  buttons->addWidget(cmdexitbtn);
  layout->addLayout(buttons);
  connect(cmdsavebtn, &QPushButton::clicked, this, [this] { cmdsave(); });
  connect(cmdexitbtn, &QPushButton::clicked, this, [this] { cmdexit(); });
  // Key presses go to the focused inner grid, not to the dialog, so F3 and Tab on a row are caught
  // by a filter.
  lstinst->list1->installEventFilter(this);
  setTabOrder(txtlatefee, txtnoinst);
  setTabOrder(txtnoinst, txtstart);
  setTabOrder(txtstart, cmdsavebtn);
  setTabOrder(cmdsavebtn, lstinst->list1);
  setTabOrder(lstinst->list1, cmdexitbtn);

  if (schedule_) {
    const pv::Schedule& s = *schedule_;
    txtdue->setText(QString::fromStdString(s.due.text()));
    txtproduct->setText(QString::fromStdString(s.product));
    if (addMode_) {
      txtinstamt->setText("0.00");
      txtlatefee->setText("0.00");
      txtnoinst->setText("1");
      txtstart->setValue(engine::Value(s.billDate));
    } else {
      txtinstamt->setText(QString::fromStdString(s.instalment.text()));
      txtlatefee->setText(QString::fromStdString(s.lateFee.text()));
      // A plan with a count of 0 offers 1, and one with no start date offers the bill date, the
      // same proposals as in add mode.
      txtnoinst->setText(QString::number(s.count == 0 ? 1 : s.count));
      txtstart->setValue(engine::Value(s.start.empty() ? s.billDate : s.start));
    }
  }
  refreshList();
  setMinimumSize(700, 420);
  resize(760, 480);
  txtlatefee->setFocus();
}

// The rows and total are read only after pv::reread has run on schedule_, so this must follow
// anything that writes the plan. It moves the selection to the first row; a caller that wants
// another row must set it afterwards.
void installmentadd::refreshList() {
  std::vector<std::vector<std::string>> rows;
  if (schedule_) {
    pv::reread(shell_.session, *schedule_);
    for (const pv::ScheduleRow& r : schedule_->rows)
      rows.push_back({c8toc(r.date), r.amount.text(), std::to_string(r.lpdays), r.received.text()});
  }
  fillList(lstinst, {"Date", "Installment Amount", "Late Pay Days", "Received Amt"}, "100,160,120,140", rows);
  if (!rows.empty()) lstinst->list1->setCurrentRowIndex(0);
  lbltotal->setText(QString::fromStdString("Total " + (schedule_ ? schedule_->total.text() : std::string("0.00"))));
}

// Gathers the boxes into a ScheduleEntry and leaves judging it to saveSchedule. False means no
// schedule, a cancelled lock or a refusal, and what was typed stays in the boxes.
bool installmentadd::cmdsave() {
  if (!schedule_) return false;
  pv::ScheduleEntry e;
  // toLong gives 0 for text that is not a whole number, and a fee that does not parse becomes
  // Amount(). Neither is reported here; both go on to saveSchedule as they are.
  e.count = txtnoinst->text().trimmed().toLong();
  e.lateFee = Amount::parse(txtlatefee->text().trimmed().toStdString()).value_or(Amount());
  e.start = txtstart->value().asText();
  pv::SaveOutcome out;
  try {
    out = pv::saveSchedule(shell_.session, *schedule_, e, addMode_);
  } catch (const LockCancelled&) {
    return false;
  }
  if (out.refusal.refused()) {
    shell_.session.ui().message(out.refusal.message, "ORV::Error", MsgIcon::Stop);
    // The refusal names its box: "count" and "fee" have their own, and any other name puts the
    // focus on the starting date.
    controls::txt* at = out.refusal.box == "count" ? txtnoinst : out.refusal.box == "fee" ? txtlatefee : txtstart;
    at->setFocus();
    return false;
  }
  // The amount box is not filled by refreshList, so it is worked out here from the due and the
  // count just saved.
  txtinstamt->setText(QString::fromStdString(pv::instalmentOf(schedule_->due, e.count).text()));
  refreshList();
  lstinst->list1->setFocus();
  return true;
}

// An empty refusal text means the plan may be left. Otherwise the screen stays open with the focus
// on Save; without a schedule there is nothing to check.
bool installmentadd::cmdexit() {
  if (schedule_) {
    const std::string refusal = pv::exitRefusal(shell_.session, *schedule_);
    if (!refusal.empty()) {
      shell_.session.ui().message(refusal, "ORV::Error", MsgIcon::Stop);
      cmdsavebtn->setFocus();
      return false;
    }
  }
  // Set before done(), so that a close event arriving from then on is accepted by closeEvent.
  closing_ = true;
  done(QDialog::Accepted);
  return true;
}

// The grid row index is used directly as the index into schedule_->rows, which holds because
// refreshList adds one grid row per plan row in the same order. The edit screen copies what it
// needs from the row, so rereading the plan while that screen still exists is harmless.
void installmentadd::editRow() {
  if (!schedule_) return;
  const int i = lstinst->list1->currentRowIndex();
  if (i < 0 || static_cast<std::size_t>(i) >= schedule_->rows.size()) return;
  installmentlnadd screen(shell_, schedule_->rows[static_cast<std::size_t>(i)], this);
  masters::runModal(shell_.session, screen);
  refreshList();
  // refreshList has just selected row 0; this returns to the edited position, unless the list has
  // become shorter.
  if (i < lstinst->list1->rowCount()) lstinst->list1->setCurrentRowIndex(i);
  lstinst->list1->setFocus();
}

// Catches closing by the window system, such as Alt+F4, which would otherwise go round the check
// in cmdexit.
void installmentadd::closeEvent(QCloseEvent* event) {
  if (closing_ || !schedule_) {
    event->accept();
    return;
  }
  event->ignore();
}

bool installmentadd::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lstinst->list1 && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F3) {
      editRow();
      return true;
    }
    // Tab leaves the list for Exit instead of reaching the grid. Shift+Tab arrives as Key_Backtab
    // and is not caught here.
    if (key->key() == Qt::Key_Tab) {
      cmdexitbtn->setFocus();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void openinstallmentadd(Shell& shell, const ScheduleHandOver& handOver) {
  installmentadd screen(shell, handOver);
  if (!screen.opened()) return;
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::acc
