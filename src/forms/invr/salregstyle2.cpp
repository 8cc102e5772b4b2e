/*
 * Prints the Style 2 sales register for a period, a book and, if chosen, one branch. print()
 * checks the dates, gathers the options from the controls, has the register written through
 * xmlobj_ and shows it, then tells of tax rates the run could not place in a column. showEvent
 * sets the book back, so a choice does not outlast hiding the screen.
 */
#include "forms/invr/salregstyle2.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "controls/lbl.h"
#include "forms/invr/register.h"
#include "forms/invr/report_buttons.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"

namespace orv::forms::invr {

namespace pr = programs::registers;

salregstyle2::salregstyle2(Shell& shell)
    : shell_(shell), ctx_(shell.session, shell.company, "SALREGSTYLE2.SCX"), xmlobj_(shell.session, shell.company) {
  setObjectName("salregstyle2");
  ctx_.attach(this);
  setWindowTitle("Sales Register Style 2");
  setModal(true);
  setWindowFlag(Qt::FramelessWindowHint);
  setWindowState(Qt::WindowMaximized);
  auto* box = new QVBoxLayout(this);
  box->addStretch(1);
  lblheading = new controls::lbl(this, "lblheading", "Sales Register Style 2");
  QFont big = lblheading->font();
  big.setPointSize(big.pointSize() + 6);
  big.setBold(true);
  lblheading->setFont(big);
  box->addWidget(lblheading, 0, Qt::AlignHCenter);
  date = new controls::date(this, "date");
  date->setFixedSize(date->size());
  date->setFrom(Date::today());
  date->setTo(Date::today());
  box->addWidget(date, 0, Qt::AlignHCenter);
  branchselect = new controls::branchselect(this, "branchselect");
  branchselect->setMinimumSize(branchselect->size());
  // Filled before the screen appears, since print() reads the branch from this control.
  branchselect->refresh();
  box->addWidget(branchselect, 0, Qt::AlignHCenter);
  cmbbook = bookList(this, "cmbbook", 'S');
  box->addWidget(cmbbook, 0, Qt::AlignHCenter);
  printAndExit(this, box, cmdprint, cmdexit, [this] { print(); }, [this] { leave(); });
  date->Date1->setFocus();
}

void salregstyle2::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The choice returns to the first book whenever the screen is shown.
  if (engine::Table* c = cmbbook->cursor()) {
    // Being at the end right after goTop means the list has no rows, and then the selection is
    // left alone.
    c->goTop();
    if (!c->eof()) cmbbook->setSeleval(c->trimmed("code"));
  }
}

bool salregstyle2::print() {
  Ui& ui = shell_.session.ui();
  // The first empty date ends the check, so with both empty only the From message appears, and the
  // focus goes to the field it names.
  if (date->from().empty()) {
    ui.message("Invalid From Date", "ORV:Error", MsgIcon::Stop);
    date->Date1->setFocus();
    return false;
  }
  if (date->to().empty()) {
    ui.message("Invalid To Date", "ORV:Error", MsgIcon::Stop);
    date->date2->setFocus();
    return false;
  }
  pr::Style2Options o;
  o.book = cmbbook->seleval();
  o.from = date->from().stored();
  o.to = date->to().stored();
  // The branch code is used only when branchValue() is 1; with any other value the option stays
  // empty.
  o.branch = branchselect->branchValue() == 1 ? branchselect->getbranchcode() : std::string();
  const pr::Style2Run run = pr::printStyle2(shell_.session, xmlobj_, o);
  xmlobj_.xmlshow();
  // An empty text means there is nothing to tell, so no message appears.
  const std::string missing = programs::vat::vatInNoColumnText(run.rates);
  if (!missing.empty()) ui.message(missing, "ORV:Info", MsgIcon::Information);
  return true;
}

void opensalregstyle2(Shell& shell) {
  salregstyle2 screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::invr
