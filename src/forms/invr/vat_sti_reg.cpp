/*
 * Shows a full-screen form for the stock-out register and prints it. The constructor builds the
 * controls, options() turns their state into the register's choices, and print() checks the period
 * before handing those choices to printStockOutRegister. The register is written into the screen's
 * own xmlobj_, which is opened only when the run was not refused.
 */
#include "forms/invr/vat_sti_reg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "forms/invr/register.h"
#include "forms/invr/report_buttons.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"

namespace orv::forms::invr {

namespace pr = programs::registers;

vat_sti_reg::vat_sti_reg(Shell& shell)
    : shell_(shell), ctx_(shell.session, shell.company, "VAT_STI_REG.SCX"), xmlobj_(shell.session, shell.company) {
  setObjectName("vat_sti_reg");
  ctx_.attach(this);
  setWindowTitle("Stock Out Register");
  setModal(true);
  setWindowFlag(Qt::FramelessWindowHint);
  setWindowState(Qt::WindowMaximized);
  auto* box = new QVBoxLayout(this);
  box->addStretch(1);
  lblheading = heading(this, "lblheading", "STOCK OUT REGISTER");
  box->addWidget(lblheading, 0, Qt::AlignHCenter);
  auto* g = new QGridLayout;
  date = new controls::date(this, "date");
  // Freezes the control at the size it has now, so the grid cannot stretch it.
  date->setFixedSize(date->size());
  date->setFrom(Date::today());
  date->setTo(Date::today());
  g->addWidget(date, 0, 0);
  branchselect = new controls::branchselect(this, "branchselect");
  branchselect->setMinimumSize(branchselect->size());
  branchselect->refresh();
  g->addWidget(branchselect, 1, 0);
  chkpartywise = new QCheckBox("Party Wise", this);
  chkpartywise->setObjectName("chkpartywise");
  g->addWidget(chkpartywise, 2, 0);
  cmbparty = partyList(this, "cmbparty", 1);
  cmbparty->setEnabled(false);
  g->addWidget(cmbparty, 3, 0);
  chktaxdetail = new QCheckBox("Tax Type Wise Detail", this);
  chktaxdetail->setObjectName("chktaxdetail");
  g->addWidget(chktaxdetail, 4, 0);
  auto* centre = new QHBoxLayout;
  centre->addStretch(1);
  centre->addLayout(g);
  centre->addStretch(1);
  box->addLayout(centre);
  printAndExit(this, box, cmdprint, cmdexit, [this] { print(); }, [this] { leave(); });
  // toggled fires only on a change, so the list is disabled by hand above to match the box, which
  // starts unticked.
  connect(chkpartywise, &QCheckBox::toggled, this, [this](bool on) { cmbparty->setEnabled(on); });
  date->Date1->setFocus();
}

// A branch is set only when the selector stands on 1, and a party only while Party Wise is ticked.
// Otherwise those fields keep the defaults of StockOutOptions, so a party still selected in the
// disabled list has no effect.
pr::StockOutOptions vat_sti_reg::options() {
  pr::StockOutOptions o;
  o.from = date->from().stored();
  o.to = date->to().stored();
  if (branchselect->branchValue() == 1) o.branch = branchselect->getbranchcode();
  if (chkpartywise->isChecked()) o.party = cmbparty->seleval();
  o.taxDetail = chktaxdetail->isChecked();
  return o;
}

// A period that fails periodOk returns a default run before anything is printed.
pr::StockOutRun vat_sti_reg::print() {
  if (!periodOk(shell_.session, date)) return {};
  const pr::StockOutRun run = pr::printStockOutRegister(shell_.session, xmlobj_, options());
  if (!run.refused) xmlobj_.xmlshow();
  return run;
}

void openvat_sti_reg(Shell& shell) {
  vat_sti_reg screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::invr
