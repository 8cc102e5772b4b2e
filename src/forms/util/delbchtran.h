#pragma once
// `util/delbchtran`: "Delete Unwanted Transation of deleted " + the serial
// label. Process finds the serial rows of sales, challan and purchase
// documents whose serial is no longer in the serial master, asks with each
// table's count, deletes them and writes the rows deleted to a workbook.
// Nothing is marked in the shared tables. Needs the full right of `spcact`.
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/exit_only_dialog.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "forms/dispatch.h"
#include "programs/util/unused_masters.h"
#include "report/xmlobj.h"

namespace orv::forms::util {

class delbchtran : public controls::ExitOnlyDialog {
 public:
  explicit delbchtran(Shell& shell);
  // Rows deleted; -1 when refused (the right or the answer No).
  int process();

  controls::btn* cmdprocess = nullptr;
  controls::lbl* lblprogress = nullptr;
  controls::btn* cmdexit = nullptr;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
};

void opendelbchtran(Shell& shell);

}  // namespace orv::forms::util
