#pragma once
// The godown reports: the menu "GODOWN REPORTS" (`rptsgodown`) and its
// screens, the inward and outward registers (`rptsgodownregister`), the
// godown stock (`rptsgodownstock`) and the item ledger
// (`rptsgodownstocklgr`). They read the godown registers and write nothing.
#include <QCheckBox>
#include <QDialog>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/exit_only_dialog.h"
#include "controls/report_controls.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/stock/godown_reports.h"
#include "report/xmlobj.h"

namespace orv::forms::invr {

// A modal screen left by Exit or Esc; its close box does nothing.
class GodownScreen : public controls::ExitOnlyDialog {
 public:
  explicit GodownScreen(Shell& shell, const char* name, const char* screenFile);

 protected:
  // The godown list, every godown by name.
  controls::dropdownlst* godownList(QWidget* parent, const char* name);
  // The chosen godown's name ("" when none).
  std::string godownName(controls::dropdownlst* list);
  // The product list, every product by name.
  controls::dropdownlst* productList(QWidget* parent, const char* name);

  Shell& shell_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
};

class rptsgodown : public GodownScreen {
 public:
  explicit rptsgodown(Shell& shell);
  controls::btn *Btn1, *Btn2, *Btn3, *Btn4, *cmdExit;
};

class rptsgodownregister : public GodownScreen {
 public:
  rptsgodownregister(Shell& shell, programs::stock::GodownRegister which);
  // "View": the register of the chosen godown and period; false when refused
  // or empty (the message said).
  bool view();
  controls::date* DATE1;
  controls::dropdownlst* bprdlst;
  controls::btn *cmdview, *cmdExit;

 private:
  programs::stock::GodownRegister which_;
};

class rptsgodownstock : public GodownScreen {
 public:
  explicit rptsgodownstock(Shell& shell);
  bool view();
  controls::dropdownlst* gdwnList;
  controls::txt* date;
  QCheckBox *isMakeWise, *isPrdWise, *isSerial;
  controls::dropdownlst *cmpdesp, *prditdesp;
  controls::btn *Btn1, *cmdExit;
};

class rptsgodownstocklgr : public GodownScreen {
 public:
  explicit rptsgodownstocklgr(Shell& shell);
  bool view();
  controls::dropdownlst* gdwnList;
  controls::date* DATE1;
  controls::dropdownlst* prditdesp;
  controls::btn *Btn1, *cmdExit;
};

void openrptsgodown(Shell& shell);

}  // namespace orv::forms::invr
