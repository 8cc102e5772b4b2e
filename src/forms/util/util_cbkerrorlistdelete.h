#pragma once
// `util/util_cbkerrorlistdelete`: "Cash/Bank Error Entries List and
// Delete": lists the cash and bank lines that share a voucher number
// (programs/util/cash_duplicates.h) in a workbook, asks, and repairs them.
// Needs the full right ("1") of `spcact`.
#include "controls/btn.h"
#include "controls/exit_only_dialog.h"
#include "controls/screen.h"
#include "forms/dispatch.h"
#include "programs/util/cash_duplicates.h"
#include "report/xmlobj.h"

namespace orv::forms::util {

class util_cbkerrorlistdelete : public controls::ExitOnlyDialog {
 public:
  explicit util_cbkerrorlistdelete(Shell& shell);

  // "Generate List and Delete Entries": the list, the workbook, the
  // question, the repair. False when nothing was repaired.
  bool generate();
  const programs::util::CashRepairResult& repair() const { return repair_; }
  report::xmlobj& workbook() { return xmlobj_; }

  controls::btn* cmdgenerate = nullptr;
  controls::btn* cmdexit = nullptr;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
  programs::util::CashRepairResult repair_;
};

void openutil_cbkerrorlistdelete(Shell& shell);

}  // namespace orv::forms::util
