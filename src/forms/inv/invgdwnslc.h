#pragma once
// Godown selection `invgdwnslc`: the main menu's "Godown Inward" (with
// PDIENABLE off) and "Godown Outward" open it with the kind `bksub` ("GIN"
// or "GOUT") and `menuid1`. "Continure" opens the register browser of the
// chosen godown and kind, and the selection shows again when it closes.
#include <QDialog>
#include <string>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "forms/dispatch.h"
#include "programs/stock/godown_register.h"

namespace orv::forms::inv {

class invgdwnslc : public QDialog {
  Q_OBJECT
 public:
  explicit invgdwnslc(Shell& shell, QWidget* parent = nullptr);
  ~invgdwnslc() override;

  // "Continure": without a godown shows "No Godown defined or selected,
  // please check" (title "ORV:Error") and stays; else opens the browser.
  // True when the browser was opened.
  bool proceed();
  void exitScreen();

  // The screen's copies of the kind and the menu id while it is open.
  const std::string& bksubtyp() const { return bksubtyp_; }
  const std::string& menuid() const { return menuid_; }

  controls::lbl* lblselect;
  controls::dropdownlst* cmbgodown;
  controls::btn* cmdcontinue;
  controls::btn* cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::string bksubtyp_, menuid_;
};

// The main menu's gdwnin (PDIENABLE off) and gdwnout.
void openinvgdwnslc(Shell& shell);

}  // namespace orv::forms::inv
