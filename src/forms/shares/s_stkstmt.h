#pragma once
// `s_stkstmt` "Stock Statement": every share's opening, purchases, inward
// transfers, sales, outward transfers and balance over a period, with the
// balance valued at the average cost, as a workbook.
#include "controls/report_controls.h"
#include "forms/shares/s_stklgr.h"

namespace orv::forms::shares {

class s_stkstmt : public ShareReportScreen {
 public:
  explicit s_stkstmt(Shell& shell);
  // "View": the workbook written; false when the range is refused or a
  // date is missing (the cursor on From).
  bool view();
  controls::date* daterange = nullptr;
  controls::btn *cmdview = nullptr, *cmdexit = nullptr;
};

void opens_stkstmt(Shell& shell);

}  // namespace orv::forms::shares
