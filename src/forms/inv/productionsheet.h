#pragma once
// `productionsheet` ("Production Sheet"): the finished goods received from
// production over a period (of one product with "Item Wise") beside the raw
// material issued for them, as a workbook (programs/production
// production_sheet.h). The browser's "Prod. Sheet" opens it.
#include <QCheckBox>
#include <string>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/exit_only_dialog.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "report/xmlobj.h"

namespace orv::forms::inv {

class productionsheet : public controls::ExitOnlyDialog {
 public:
  explicit productionsheet(Shell& shell);
  // View: the workbook written, blank when refused or nothing falls in the
  // period (the message said why).
  std::string view();

  controls::txt *txtfrom, *txtto;
  QCheckBox* chkitem;
  controls::dropdownlst* cmbproduct;
  controls::btn *cmdview, *cmdexit;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
};

}  // namespace orv::forms::inv
