#pragma once
// Work split into parts run on threads of their own: the engine's
// runInParts (engine/in_parts.h), for the code above the engine.
#include "engine/in_parts.h"

namespace orv {

using engine::runInParts;

}  // namespace orv
