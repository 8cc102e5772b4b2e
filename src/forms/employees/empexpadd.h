#pragma once
// `inv/empexpadd`: "Add Employee Task", an expense voucher's date and
// employee, "Save" and "Cancel". A new voucher gets a row for every expense
// head.
#include <QDialog>
#include <QKeyEvent>
#include <string>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "forms/employees/empattadd.h"

namespace orv::forms::employees {

class empexpadd : public QDialog {
  Q_OBJECT
 public:
  empexpadd(Shell& shell, const SheetHandOver& handOver, QWidget* parent = nullptr);
  bool save();
  const std::string& saved() const { return saved_; }

  controls::txt* txtdate;
  controls::dropdownlst* cmbemployee;
  controls::btn *cmdsave, *cmdcancel;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  SheetHandOver handOver_;
  std::string saved_;
};

// Opens the screen; returns the voucher saved (blank: none).
std::string openempexpadd(Shell& shell, const SheetHandOver& handOver);

}  // namespace orv::forms::employees
