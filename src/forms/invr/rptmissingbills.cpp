/*
 * Asks for a sales book and a range of bill numbers, and reports the numbers missing between them.
 * Leaving the book list sets the upper bound from the book's highest bill; View passes book and
 * range to `printMissingBills` and turns the outcome it returns into a message or the shown
 * workbook.
 */
#include "forms/invr/rptmissingbills.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>

#include "controls/lbl.h"
#include "forms/invr/register.h"
#include "forms/masters/master_list.h"

namespace orv::forms::invr {

namespace pr = programs::registers;

namespace {

// An empty box or text that is no whole number counts as 0, so the run receives a number in either
// case.
std::int64_t numberIn(const controls::txt* box) {
  bool ok = false;
  const long long n = box->text().trimmed().toLongLong(&ok);
  return ok ? n : 0;
}

// The validator is made a child of the box, which therefore deletes it.
controls::txt* numberBox(QWidget* parent, const char* name, const char* start) {
  auto* t = new controls::txt(parent, name);
  // A whole number of up to six digits.
  t->setValidator(new QIntValidator(0, 999999, t));
  t->setMaxLength(6);
  t->setText(start);
  t->setFixedWidth(90);
  return t;
}

}  // namespace

rptmissingbills::rptmissingbills(Shell& shell)
    : shell_(shell), ctx_(shell.session, shell.company, "RPTMISSINGBILLS.SCX"), xmlobj_(shell.session, shell.company) {
  setObjectName("rptmissingbills");
  ctx_.attach(this);
  setWindowTitle("Missing Bills List");
  setModal(true);
  setWindowFlag(Qt::FramelessWindowHint);
  auto* g = new QGridLayout(this);
  g->addWidget(new controls::lbl(this, "lblbook", "SELECT BOOK"), 0, 0);
  cmbbook = bookList(this, "cmbbook", 'S');
  g->addWidget(cmbbook, 0, 1, 1, 3);
  g->addWidget(new controls::lbl(this, "lblfrom", "Inv. From"), 1, 0);
  txtfrom = numberBox(this, "txtfrom", "1");
  g->addWidget(txtfrom, 1, 1);
  g->addWidget(new controls::lbl(this, "lblupto", "Inv. Upto"), 1, 2);
  // The widest range six digits allow stands here until `bookChosen` puts in the book's own
  // highest number.
  txtupto = numberBox(this, "txtupto", "999999");
  g->addWidget(txtupto, 1, 3);
  cmdview = new controls::btn(this, "cmdview", "&View");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  cmdview->setAutoDefault(true);
  cmdexit->setAutoDefault(true);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(cmdview);
  row->addWidget(cmdexit);
  g->addLayout(row, 2, 0, 1, 4);
  g->setRowStretch(3, 1);
  // Room below the book list for its rows when it opens.
  setMinimumSize(520, 300);
  // Choosing a book (when the list is left with a row taken) fills "Inv. Upto".
  cmbbook->interchange = [this] { bookChosen(); };
  connect(cmdview, &QPushButton::clicked, this, [this] { view(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  cmbbook->setFocus();
}

// Only the upper bound is changed; whatever stands in "Inv. From" is kept.
void rptmissingbills::bookChosen() {
  const std::string book = cmbbook->seleval();
  // With no book chosen the upper bound stays as it is.
  if (book.empty()) return;
  const std::int64_t most = pr::highestBillNumber(shell_.session, book);
  // A highest number of 245 fills in 245; 0, a book without bills, fills in 1, the same number
  // "Inv. From" starts with.
  txtupto->setText(QString::number(most == 0 ? 1 : most));
}

// Does not test the book or the range itself: both go to the run as they stand, and its outcome
// says what was wrong.
pr::MissingRun rptmissingbills::view() {
  Ui& ui = shell_.session.ui();
  const std::string book = cmbbook->seleval();
  const pr::MissingRun run = pr::printMissingBills(shell_.session, xmlobj_, book, bookListName(cmbbook),
                                                   numberIn(txtfrom), numberIn(txtupto));
  // The workbook is shown for `Listed` alone. `BadRange` also puts the focus back on "Inv. From",
  // so the range can be typed again at once.
  switch (run.outcome) {
    case pr::MissingOutcome::NoBook: ui.message(pr::kErrorInBookList, "ORV::Error", MsgIcon::Stop); break;
    case pr::MissingOutcome::BadRange:
      ui.message(pr::kProperRange, "ORV::Error", MsgIcon::Stop);
      txtfrom->setFocus();
      break;
    case pr::MissingOutcome::NoneMissing: ui.message(pr::kNoMissingBills, "ORV::Info", MsgIcon::Information); break;
    case pr::MissingOutcome::Listed: xmlobj_.xmlshow(); break;
  }
  // The run is returned whatever its outcome, so a caller can tell a refusal from a finished list.
  return run;
}

void openrptmissingbills(Shell& shell) {
  rptmissingbills screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::invr
