#include "forms/employees/empexpmasadd.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "controls/lbl.h"
#include "engine/text.h"
#include "forms/employees/chart_parts.h"
#include "forms/employees/empattmasadd.h"
#include "forms/masters/master_list.h"
#include "programs/employees/employee_sheets.h"

namespace orv::forms::employees {

namespace pe = programs::employees;

empexpmasadd::empexpmasadd(Shell& shell, const std::string& voucher, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "EMPEXPMASADD.SCX"), voucher_(voucher) {
  setObjectName("empexpmasadd");
  ctx_.attach(this);
  setWindowTitle("Add Expenses Head");
  setModal(true);
  auto* grid = new QGridLayout;
  grid->addWidget(new controls::lbl(this, "lblhead", "Expenses Head"), 0, 0);
  cmbhead = accountList(this, "cmbhead", "cempexphead",
                        [](Session& s) { return accountCursor(pe::expenseHeads(s), "cempexphead"); });
  grid->addWidget(cmbhead, 0, 1);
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
  setTabOrder(cmbhead, cmdsave);
  setTabOrder(cmdsave, cmdexit);
  cmbhead->setSelevalNew("");
  cmbhead->setFocus();
}

bool empexpmasadd::save() {
  const std::string head(engine::trim(cmbhead->seleval()));
  if (head.empty()) return false;
  const pe::EmployeeSave done = pe::addExpenseHead(shell_.session, voucher_, head);
  if (done.rightsRefused) return false;
  if (!done.saved()) {
    shell_.session.ui().message(done.refusal, "ORV:Error", MsgIcon::Stop);
    cmbhead->setFocus();
    return false;
  }
  accept();
  return true;
}

void empexpmasadd::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

void openempexpmasadd(Shell& shell, const std::string& voucher) {
  empexpmasadd screen(shell, voucher);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::employees
