#pragma once
// The demo's godowns: two godowns, ten units received into the first, one
// unit a row as the godown entry writes them, three of them taken out again.
#include <string>

namespace orv::programs::stock {

struct DemoGodowns {
  int godowns = 0, received = 0, issued = 0;
};

// Adds them to the demo installation in `dir` (built by data::buildDemo),
// dated in the first month of its year, each unit through the register's
// own save (one unit of work a row).
DemoGodowns postDemoGodowns(const std::string& dir);

}  // namespace orv::programs::stock
