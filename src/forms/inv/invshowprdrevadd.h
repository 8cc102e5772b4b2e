#pragma once
// The GST amount line screen `invshowprdrevadd`: the amount line screen
// with "Description" and "HSN/ SAC CODE", offering only the taxable GST
// categories; its tax and rate are computed and kept hidden.
#include "forms/inv/invshowamtadd.h"

namespace orv::forms::inv {

class invshowprdrevadd : public invshowamtadd {
  Q_OBJECT
 public:
  invshowprdrevadd(Shell& shell, const programs::inv::DocumentContext& context, const LineHandOver& handOver,
                   QWidget* parent = nullptr);
};

}  // namespace orv::forms::inv
