#pragma once
// `util/errlst`: "Error List in Data ", the checks that list suspect data
// without changing it: the serial check list and the purchase bill check
// list. Left by Exit (or Esc) only.
#include "controls/btn.h"
#include "controls/exit_only_dialog.h"
#include "controls/screen.h"
#include "forms/dispatch.h"

namespace orv::forms::util {

class errlst : public controls::ExitOnlyDialog {
 public:
  explicit errlst(Shell& shell);

  controls::btn *cmdesn, *cmdpurchase, *cmdexit;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
};

void openerrlst(Shell& shell);

}  // namespace orv::forms::util
