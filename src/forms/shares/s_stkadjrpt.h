#pragma once
// `s_stkadjrpt` "Stock Report": for one share sold purchase-wise, each
// purchase or inward line with the sales spread over it, as a workbook.
#include "forms/shares/s_stklgr.h"

namespace orv::forms::shares {

class s_stkadjrpt : public ShareReportScreen {
 public:
  explicit s_stkadjrpt(Shell& shell);
  // "View": the workbook written; false with "No Transaction" (the cursor
  // back on the share list).
  bool view();
  QComboBox* cboshare = nullptr;
  controls::btn *cmdview = nullptr, *cmdexit = nullptr;
};

void opens_stkadjrpt(Shell& shell);

}  // namespace orv::forms::shares
