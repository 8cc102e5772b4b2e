#pragma once
// Keeps a shared table's order and current row across a look-up: the side
// screens' rules read tables the browser and the entry screen keep open
// under the same aliases and positioned on their document.
#include <cstdint>
#include <string>

#include "engine/table.h"
#include "engine/table_place.h"

namespace orv::programs::inv {

using KeepPlace = engine::TablePlace;

}  // namespace orv::programs::inv
