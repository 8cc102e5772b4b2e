#pragma once
// `util/spcact`: "Special Activity", the maintenance routines of the open
// company. This version holds the two voucher and dues repairs.
#include <QDialog>
#include <QKeyEvent>

#include "controls/btn.h"
#include "controls/screen.h"
#include "forms/dispatch.h"

namespace orv::forms::util {

class spcact : public QDialog {
 public:
  explicit spcact(Shell& shell, QWidget* parent = nullptr);

  // "CASH/Bank UNQ Error Update" and "Outstanding Repair"; false when
  // refused (the right, or another seat holding the tables).
  bool renumberVouchers();
  bool repairOutstanding();

  controls::btn* cmdcbunq = nullptr;
  controls::btn* cmdolgr = nullptr;
  controls::btn* cmdexit = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool allowed();

  Shell& shell_;
  controls::ScreenContext ctx_;
};

void openspcact(Shell& shell);

}  // namespace orv::forms::util
