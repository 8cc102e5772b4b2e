/*
 * Runs the shared amount line screen with its fourth constructor argument set to true, adding
 * nothing else.
 */
#include "forms/inv/invshowprdrevadd.h"

namespace orv::forms::inv {

invshowprdrevadd::invshowprdrevadd(Shell& shell, const programs::inv::DocumentContext& context,
                                   const LineHandOver& handOver, QWidget* parent)
    : invshowamtadd(shell, context, handOver, true, parent) {}

}  // namespace orv::forms::inv
