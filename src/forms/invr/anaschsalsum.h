#pragma once
// `anaschsalsum` ("Scheme Received & Distribution"): per product the scheme
// and trade discount received and given in a period, with opening and
// closing balances; every book and branch.
#include "forms/invr/anaschsal.h"
#include "programs/registers/analysis_scheme.h"

namespace orv::forms::invr {

class anaschsalsum : public AnalysisScreen {
 public:
  explicit anaschsalsum(Shell& shell);
  programs::registers::SchemeDiscountOptions options();
  programs::registers::SchemeDiscountRun view();
};

void openanaschsalsum(Shell& shell);

}  // namespace orv::forms::invr
