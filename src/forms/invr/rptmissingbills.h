#pragma once
// `rptmissingbills` ("Missing Bills List"): the numbers of a range that no
// sales bill of the chosen book carries, as a report workbook.
#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/exit_only_dialog.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/registers/registers.h"
#include "report/xmlobj.h"

namespace orv::forms::invr {

class rptmissingbills : public controls::ExitOnlyDialog {
 public:
  explicit rptmissingbills(Shell& shell);
  // "View": the checks, then the list (or the message that none is missing).
  programs::registers::MissingRun view();
  // Leaving the book list: "Inv. Upto" := the book's highest number (1 for none).
  void bookChosen();

  controls::dropdownlst* cmbbook = nullptr;
  controls::txt* txtfrom = nullptr;
  controls::txt* txtupto = nullptr;
  controls::btn* cmdview = nullptr;
  controls::btn* cmdexit = nullptr;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
};

void openrptmissingbills(Shell& shell);

}  // namespace orv::forms::invr
