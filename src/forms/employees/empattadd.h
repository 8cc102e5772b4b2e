#pragma once
// `inv/empattadd`: "Add Employee Task", a sheet's date: "Date", "Sunday"
// (ticked when the date is a Sunday, with the day's name), "Holiday",
// "Save" and "Cancel". A new sheet gets a row for every employee.
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <string>

#include "controls/btn.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"

namespace orv::forms::employees {

// What the work chart hands over: `mode21` (a new sheet) and `unq21` (the
// current sheet; "xxx222xxx" for a new one).
struct SheetHandOver {
  bool mode21 = true;
  std::string unq21;
};

class empattadd : public QDialog {
  Q_OBJECT
 public:
  empattadd(Shell& shell, const SheetHandOver& handOver, QWidget* parent = nullptr);
  bool save();
  // The sheet saved; blank when none was.
  const std::string& saved() const { return saved_; }
  void showDay();

  controls::txt* txtdate;
  QCheckBox *chksunday, *chkholiday;
  controls::lbl* lblday;
  controls::btn *cmdsave, *cmdcancel;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  SheetHandOver handOver_;
  std::string saved_;
};

// Opens the screen; returns the sheet saved (blank: none).
std::string openempattadd(Shell& shell, const SheetHandOver& handOver);

}  // namespace orv::forms::employees
