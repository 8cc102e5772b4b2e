/*
 * Asks for a sheet's date and holiday mark and saves them, for a new sheet or a stored one. The
 * constructor fills the boxes according to handOver_, showDay derives the Sunday tick and the
 * day's name from the date, and save passes the date and the holiday mark to saveSheetDate. The
 * key of the saved sheet travels back through saved_, which openempattadd reads once the dialog
 * has closed.
 */
#include "forms/employees/empattadd.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "engine/text.h"
#include "forms/employees/empatt.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "programs/employees/employee_sheets.h"

namespace orv::forms::employees {

namespace pe = programs::employees;
using engine::Value;

empattadd::empattadd(Shell& shell, const SheetHandOver& handOver, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "EMPATTADD.SCX"), handOver_(handOver) {
  setObjectName("empattadd");
  ctx_.attach(this);
  setWindowTitle("Add Employee Task");
  setModal(true);
  auto* grid = new QGridLayout;
  grid->addWidget(new controls::lbl(this, "lbldate", "Date"), 0, 0);
  txtdate = new controls::txt(this, "txtdate", controls::txt::Kind::Date);
  txtdate->setMaximumWidth(110);
  grid->addWidget(txtdate, 0, 1);
  lblday = new controls::lbl(this, "lblday", "");
  grid->addWidget(lblday, 0, 2);
  chksunday = new QCheckBox("Sunday", this);
  chksunday->setObjectName("chksunday");
  // Disabled because showDay works the tick out from the date; save does not pass it on.
  chksunday->setEnabled(false);
  grid->addWidget(chksunday, 1, 1);
  chkholiday = new QCheckBox("Holiday", this);
  chkholiday->setObjectName("chkholiday");
  grid->addWidget(chkholiday, 2, 1);
  grid->setColumnStretch(2, 1);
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
  connect(cmdcancel, &QPushButton::clicked, this, [this] { QDialog::reject(); });
  txtdate->lostevent = [this] { showDay(); };
  QWidget* order[] = {txtdate, chkholiday, cmdsave, cmdcancel};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  std::optional<pe::Sheet> sheet;
  // Stays empty for a new sheet, and also when the key to edit is not found.
  if (!handOver_.mode21) sheet = pe::readSheet(shell_.session, handOver_.unq21);
  if (sheet) {
    txtdate->setValue(Value::date(sheet->date));
    chkholiday->setChecked(sheet->holiday);
  } else {
    // An edit whose sheet cannot be read turns into a new one here, so save will send a blank key
    // instead of the stale unq21. handOver_ is the dialog's own copy, so the caller's value does
    // not change.
    handOver_.mode21 = true;
    txtdate->setValue(Value::date(Date::today().stored()));
  }
  // Runs after either branch has set the date, so the tick and the name match it from the start.
  showDay();
  txtdate->setFocus();
}

void empattadd::showDay() {
  const std::string date(engine::trim(txtdate->value().asText()));
  // Sunday is weekday 0. A date without a weekday gives a negative number, which clears the tick
  // and, through dayName, the label.
  chksunday->setChecked(Date::fromStored(date).weekday() == 0);
  lblday->setText(QString::fromStdString(dayName(date)));
}

// Returns true when the sheet was stored and the dialog closed. On a refusal the dialog stays open
// with the entries as they are.
bool empattadd::save() {
  showDay();
  const std::string date(engine::trim(txtdate->value().asText()));
  const pe::EmployeeSave done =
      pe::saveSheetDate(shell_.session, handOver_.mode21 ? std::string() : handOver_.unq21, date, chkholiday->isChecked());
  // A refusal for lack of rights ends without a message from here; other refusals show their text
  // and lead back to the date.
  if (done.rightsRefused) return false;
  if (!done.saved()) {
    shell_.session.ui().message(done.refusal, "ORV:Error", MsgIcon::Stop);
    txtdate->setFocus();
    return false;
  }
  // Set on success alone, so Cancel, Escape and a refused save leave it blank.
  saved_ = done.unq;
  accept();
  return true;
}

void empattadd::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    QDialog::reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

std::string openempattadd(Shell& shell, const SheetHandOver& handOver) {
  empattadd screen(shell, handOver);
  masters::runModal(shell.session, screen);
  return screen.saved();
}

}  // namespace orv::forms::employees
