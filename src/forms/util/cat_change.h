#pragma once
// `util/cat_change`: "Tax Category Change": every product and price row of
// one tax category moved to another; when their rates differ it asks
// first, naming both. Needs the full right of `spcact`.
#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/exit_only_dialog.h"
#include "controls/screen.h"
#include "forms/dispatch.h"

namespace orv::forms::util {

class cat_change : public controls::ExitOnlyDialog {
 public:
  explicit cat_change(Shell& shell);

  // Runs the change; false when refused or answered No.
  bool transfer();

  controls::dropdownlst *cmbfrom, *cmbto;
  controls::btn *cmdtransfer, *cmdexit;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
};

void opencat_change(Shell& shell);

}  // namespace orv::forms::util
