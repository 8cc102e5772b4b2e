#pragma once
// `anaprdsal` and `anaprdsal2` ("Group Wise Sales"): product sales of one
// sales book by date, bill number or both, the Report Heading as its title;
// the second for installation KQ1124 (batch, MRP and cartons). Both apply
// the branch chosen in the menu.
#include <QCheckBox>

#include "forms/invr/anaschsal.h"
#include "programs/registers/analysis_product.h"

namespace orv::forms::invr {

class anaprdsal : public AnalysisScreen {
 public:
  // `withBatch`: the KQ1124 screen `anaprdsal2`.
  anaprdsal(Shell& shell, bool withBatch);
  programs::registers::ProductSalesOptions options();
  // "View": the message of a refusal, or the workbook written and shown.
  programs::registers::ProductSalesRun view();
  bool withBatch() const { return withBatch_; }

  controls::txt* bn1 = nullptr;
  controls::txt* bn2 = nullptr;
  QCheckBox* datewise = nullptr;
  QCheckBox* billwise = nullptr;
  controls::txt* REMprn = nullptr;

 private:
  bool withBatch_;
};

void openanaprdsal(Shell& shell);
void openanaprdsal2(Shell& shell);

}  // namespace orv::forms::invr
