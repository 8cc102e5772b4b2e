/*
 * Asks for the date and employee of an expense voucher and saves them as its header; the heads and
 * amounts are handled on the chart screen. The constructor loads the voucher named in handOver_ or
 * sets defaults for a new one, and save passes the entries to saveExpenseHeader. The resulting key
 * is kept in saved_, and openempexpadd returns it after the dialog closes.
 */
#include "forms/employees/empexpadd.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "controls/lbl.h"
#include "engine/text.h"
#include "forms/employees/chart_parts.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "programs/employees/employee_sheets.h"

namespace orv::forms::employees {

namespace pe = programs::employees;
using engine::Value;

empexpadd::empexpadd(Shell& shell, const SheetHandOver& handOver, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "EMPEXPADD.SCX"), handOver_(handOver) {
  setObjectName("empexpadd");
  ctx_.attach(this);
  setWindowTitle("Add Employee Task");
  setModal(true);
  auto* grid = new QGridLayout;
  grid->addWidget(new controls::lbl(this, "lbldate", "Date"), 0, 0);
  txtdate = new controls::txt(this, "txtdate", controls::txt::Kind::Date);
  txtdate->setMaximumWidth(110);
  grid->addWidget(txtdate, 0, 1);
  grid->addWidget(new controls::lbl(this, "lblemployee", "Employee"), 1, 0);
  // The list's name appears here and again in accountCursor; keep both the same.
  cmbemployee = accountList(this, "cmbemployee", "cempexpemp",
                            [](Session& s) { return accountCursor(pe::employeeAccounts(s), "cempexpemp"); });
  grid->addWidget(cmbemployee, 1, 1);
  grid->setColumnStretch(1, 1);
  cmdsave = new controls::btn(this, "cmdsave", "&Save");
  cmdcancel = new controls::btn(this, "cmdcancel", "&Cancel");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdsave);
  buttons->addWidget(cmdcancel);
  auto* top = new QVBoxLayout(this);
  top->addLayout(grid);
  top->addLayout(buttons);
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdcancel, &QPushButton::clicked, this, [this] { reject(); });
  QWidget* order[] = {txtdate, cmbemployee, cmdsave, cmdcancel};
  // Links each widget to the one before it, starting at 1: date to employee, employee to Save,
  // Save to Cancel.
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  std::optional<pe::ExpenseVoucher> v;
  // Left empty for a new voucher, and also when the stored one cannot be found.
  if (!handOver_.mode21) v = pe::readExpenseVoucher(shell_.session, handOver_.unq21);
  if (v) {
    txtdate->setValue(Value::date(v->date));
    cmbemployee->setSeleval(v->employee);
  } else {
    // A voucher that could not be read is treated as new from here on, so save sends a blank key
    // and not the one handed over.
    handOver_.mode21 = true;
    txtdate->setValue(Value::date(Date::today().stored()));
    const std::vector<pe::EmployeeAccount> staff = pe::employeeAccounts(shell_.session);
    // Offers the first employee of the list, or a blank choice when there are no employees;
    // front() must not be called on an empty list.
    cmbemployee->setSeleval(staff.empty() ? std::string() : staff.front().code);
  }
  txtdate->setFocus();
}

// Sends a blank key for a new voucher and unq21 for an edited one. Returns true once the header is
// stored and the dialog closed; otherwise the dialog stays open for another try.
bool empexpadd::save() {
  const std::string date(engine::trim(txtdate->value().asText()));
  const pe::EmployeeSave done = pe::saveExpenseHeader(
      shell_.session, handOver_.mode21 ? std::string() : handOver_.unq21, date, std::string(engine::trim(cmbemployee->seleval())));
  // Checked before saved(), so that a refusal for lack of rights shows no second message box from
  // here.
  if (done.rightsRefused) return false;
  if (!done.saved()) {
    shell_.session.ui().message(done.refusal, "ORV:Error", MsgIcon::Stop);
    txtdate->setFocus();
    return false;
  }
  // Must hold the key before the dialog ends, as the opener reads it right afterwards. Cancel and
  // Escape go through reject and leave it blank.
  saved_ = done.unq;
  accept();
  return true;
}

void empexpadd::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

std::string openempexpadd(Shell& shell, const SheetHandOver& handOver) {
  empexpadd screen(shell, handOver);
  masters::runModal(shell.session, screen);
  return screen.saved();
}

}  // namespace orv::forms::employees
