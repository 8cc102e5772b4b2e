#include "forms/employees/empattmasadd.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "controls/lbl.h"
#include "engine/text.h"
#include "forms/employees/chart_parts.h"
#include "forms/masters/master_list.h"
#include "programs/employees/employee_sheets.h"

namespace orv::forms::employees {

namespace pe = programs::employees;

controls::dropdownlst* accountList(QWidget* parent, const QString& name, const char* alias,
                                   std::function<std::unique_ptr<engine::Cursor>(Session&)> accounts) {
  auto* list = new controls::dropdownlst(parent, name);
  list->source = std::move(accounts);
  list->ialias = alias;
  list->iorder = "name";
  list->codevalue = "code";
  list->cols = 2;
  list->colwidth = "220,120";
  list->setMinimumWidth(320);
  list->setSourcetype(3);
  return list;
}

empattmasadd::empattmasadd(Shell& shell, const std::string& sheet, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "EMPATTMASADD.SCX"), sheet_(sheet) {
  setObjectName("empattmasadd");
  ctx_.attach(this);
  setWindowTitle("Add Employee Task");
  setModal(true);
  auto* grid = new QGridLayout;
  grid->addWidget(new controls::lbl(this, "lblemployee", "Employee Name"), 0, 0);
  cmbemployee = accountList(this, "cmbemployee", "cempattmas",
                            [](Session& s) { return accountCursor(pe::employeeAccounts(s), "cempattmas"); });
  grid->addWidget(cmbemployee, 0, 1);
  grid->setColumnStretch(1, 1);
  cmdsave = new controls::btn(this, "cmdsave", "&Save");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdsave);
  buttons->addWidget(cmdexit);
  auto* top = new QVBoxLayout(this);
  top->addLayout(grid);
  top->addLayout(buttons);
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  setTabOrder(cmbemployee, cmdsave);
  setTabOrder(cmdsave, cmdexit);
  cmbemployee->setSelevalNew("");
  cmbemployee->setFocus();
}

bool empattmasadd::save() {
  const std::string employee(engine::trim(cmbemployee->seleval()));
  if (employee.empty()) return false;
  const pe::EmployeeSave done = pe::addSheetEmployee(shell_.session, sheet_, employee);
  if (done.rightsRefused) return false;
  if (!done.saved()) {
    shell_.session.ui().message(done.refusal, "ORV:Error", MsgIcon::Stop);
    cmbemployee->setFocus();
    return false;
  }
  accept();
  return true;
}

void empattmasadd::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

void openempattmasadd(Shell& shell, const std::string& sheet) {
  empattmasadd screen(shell, sheet);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::employees
