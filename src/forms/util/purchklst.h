#pragma once
// `util/purchklst`: the purchase bill check list ("ESN/MDN/EMIE Check
// List"): View builds the list of purchase bills that carry an amount but
// no tax-category summary row and opens it as a workbook. Reads only.
#include "controls/btn.h"
#include "controls/exit_only_dialog.h"
#include "controls/screen.h"
#include "forms/dispatch.h"
#include "report/xmlobj.h"

namespace orv::forms::util {

class purchklst : public controls::ExitOnlyDialog {
 public:
  explicit purchklst(Shell& shell);

  // Builds the list and opens its workbook; the number of bills listed.
  std::size_t view();

  controls::btn *cmdview, *cmdexit;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
};

void openpurchklst(Shell& shell);

}  // namespace orv::forms::util
