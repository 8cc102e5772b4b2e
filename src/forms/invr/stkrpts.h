#pragma once
// `stkrpts`: the stock reports menu behind the main menu's `stkrpt` item,
// with the branch selector of the stock reports and one button per stock
// screen; and `stkupd`, the "Update Stock" screen it opens, which rebuilds
// the running stock as on a date (programs/stock/stock_rebuild.h).
//
// The menu owns the report branch switch: just before Stock Update, Stock
// List, Stock Ledger or Stock Statement opens, the selector's choice is
// copied into it; the other buttons leave it as it was.
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/flc.h"
#include "controls/report_controls.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"

namespace orv::forms::invr {

// The report branch switch: exists while the menu is open.
struct ReportBranchSwitch {
  bool open = false;
  bool set = false;        // a branch-aware button has been pressed
  int rpt_branchWise = 0;  // 1 one branch, 2 all branches
  std::string rpt_branchCode;  // the branch's code with 1, empty with 2
};
inline ReportBranchSwitch& reportBranchSwitch(Session& session) { return session.part<ReportBranchSwitch>(); }

class stkrpts : public QDialog {
  Q_OBJECT
 public:
  explicit stkrpts(Shell& shell);
  ~stkrpts() override;

  struct Button {
    controls::btn* button;
    bool setsSwitch;
  };
  // The buttons in their order, Exit last.
  const std::vector<Button>& buttons() const { return buttons_; }
  controls::btn* button(const QString& caption) const;

  controls::flc* flcmenu = nullptr;
  controls::branchselect* branchselect = nullptr;
  controls::btn* cmdexit = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void copySwitch();
  void notAvailable();
  void godownReports();
  void stockUpdate();

  Shell& shell_;
  controls::ScreenContext ctx_;
  std::vector<Button> buttons_;
};

class stkupd : public QDialog {
  Q_OBJECT
 public:
  explicit stkupd(Shell& shell);

  // "Update": the checks, the confirmation and the rebuild; true when the
  // stock was rebuilt.
  bool update();

  controls::txt* txtdate = nullptr;
  controls::flc* flcwork = nullptr;
  QLabel* lblstatus = nullptr;
  controls::btn* cmdupdate = nullptr;
  controls::btn* cmdexit = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  QTimer* statusTimer_ = nullptr;
};

void openstkrpts(Shell& shell);

}  // namespace orv::forms::invr
