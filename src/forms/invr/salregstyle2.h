#pragma once
// `salregstyle2` ("Sales Register Style 2"): the register of one sales book
// for a period, optionally of one branch, its sales split by tax rate.
#include <QLabel>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/exit_only_dialog.h"
#include "controls/report_controls.h"
#include "controls/screen.h"
#include "forms/dispatch.h"
#include "programs/registers/registers.h"
#include "report/xmlobj.h"

namespace orv::forms::invr {

class salregstyle2 : public controls::ExitOnlyDialog {
 public:
  explicit salregstyle2(Shell& shell);
  // "Print": false when a date was refused (the message said). VAT at
  // rates no column shows is told after the workbook.
  bool print();

  QLabel* lblheading = nullptr;
  controls::date* date = nullptr;
  controls::branchselect* branchselect = nullptr;
  controls::dropdownlst* cmbbook = nullptr;
  controls::btn* cmdprint = nullptr;
  controls::btn* cmdexit = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
};

void opensalregstyle2(Shell& shell);

}  // namespace orv::forms::invr
