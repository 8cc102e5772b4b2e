#pragma once
// `inv/empattmasadd`: "Add Employee Task", one more employee on the current
// sheet: the list "Employee Name" (the employees by name, with their city),
// "Save" and "Exit".
#include <QDialog>
#include <QKeyEvent>
#include <string>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/screen.h"
#include "forms/dispatch.h"

namespace orv::forms::employees {

class empattmasadd : public QDialog {
  Q_OBJECT
 public:
  empattmasadd(Shell& shell, const std::string& sheet, QWidget* parent = nullptr);
  bool save();

  controls::dropdownlst* cmbemployee;
  controls::btn *cmdsave, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::string sheet_;
};

void openempattmasadd(Shell& shell, const std::string& sheet);

// The account list of the two small screens that add a row: `accounts`
// (a cursor of name, city, code) under `alias`.
controls::dropdownlst* accountList(QWidget* parent, const QString& name, const char* alias,
                                   std::function<std::unique_ptr<engine::Cursor>(Session&)> accounts);

}  // namespace orv::forms::employees
