#pragma once
// `inv/empexpmasadd`: "Add Expenses Head", one more head on the current
// voucher: the list "Expenses Head" (by name, with the city), "Save" and
// "Exit".
#include <QDialog>
#include <QKeyEvent>
#include <string>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/screen.h"
#include "forms/dispatch.h"

namespace orv::forms::employees {

class empexpmasadd : public QDialog {
  Q_OBJECT
 public:
  empexpmasadd(Shell& shell, const std::string& voucher, QWidget* parent = nullptr);
  bool save();

  controls::dropdownlst* cmbhead;
  controls::btn *cmdsave, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::string voucher_;
};

void openempexpmasadd(Shell& shell, const std::string& voucher);

}  // namespace orv::forms::employees
