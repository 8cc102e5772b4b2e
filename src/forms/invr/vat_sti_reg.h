#pragma once
// `vat_sti_reg` ("STOCK OUT REGISTER"): the stock-out memos of a period,
// of one branch or all, optionally of one party, with the tax categories'
// columns on request; Print and Exit.
#include <QCheckBox>
#include <QLabel>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/exit_only_dialog.h"
#include "controls/report_controls.h"
#include "controls/screen.h"
#include "forms/dispatch.h"
#include "programs/registers/serial_registers.h"
#include "report/xmlobj.h"

namespace orv::forms::invr {

class vat_sti_reg : public controls::ExitOnlyDialog {
 public:
  explicit vat_sti_reg(Shell& shell);
  programs::registers::StockOutOptions options();
  // "Print": the register written and opened; a refused date or a refused
  // column count writes nothing (the message said).
  programs::registers::StockOutRun print();

  QLabel* lblheading = nullptr;
  controls::date* date = nullptr;
  controls::branchselect* branchselect = nullptr;
  QCheckBox* chkpartywise = nullptr;
  controls::dropdownlst* cmbparty = nullptr;
  QCheckBox* chktaxdetail = nullptr;
  controls::btn* cmdprint = nullptr;
  controls::btn* cmdexit = nullptr;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
};

void openvat_sti_reg(Shell& shell);

}  // namespace orv::forms::invr
