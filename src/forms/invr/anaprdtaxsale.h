#pragma once
// `anaprdtaxsale` ("Tax Cat. Wise Product Sales") and `anaprdgrpsale`
// ("Product Group Wise Product Sales"): product sales of a period in one
// tax category or one product group; both apply the menu's branch.
#include "forms/invr/anaschsal.h"
#include "programs/registers/analysis_tax.h"

namespace orv::forms::invr {

class anaprdtaxsale : public AnalysisScreen {
 public:
  anaprdtaxsale(Shell& shell, programs::registers::ProductLimit limit);
  programs::registers::TaxCategoryOptions options();
  programs::registers::TaxCategoryRun view();
  programs::registers::ProductLimit limit() const { return limit_; }

  controls::dropdownlst* cmblist = nullptr;  // "Tax Type" or "Product Group"

 private:
  programs::registers::ProductLimit limit_;
};

void openanaprdtaxsale(Shell& shell);
void openanaprdgrpsale(Shell& shell);

}  // namespace orv::forms::invr
