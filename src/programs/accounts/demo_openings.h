#pragma once
// The openings of the demo company, entered as the opening balance screens
// enter them: the capital account and the parties get net openings, and a
// party followed bill by bill gets two opening bills, whose sum becomes its
// opening when the bills are closed. Debit and credit openings are equal,
// so the trial balance stays balanced and the opening list shows no
// difference.
#include <string>

#include "lib/amount.h"

namespace orv::programs::accounts {

struct DemoOpenings {
  int accounts = 0;  // accounts given a net opening
  int bills = 0;     // opening bills entered
  Amount debit, credit;  // the company openings by side, without sign
  int messages = 0;  // messages the saves showed (a refused save)
  std::string firstMessage;
};

// The demo's party followed bill by bill (one of the demo accounts).
inline constexpr const char* kDemoBillWiseParty = "H00001";

// Adds the openings to the demo installation in `dir` (built by
// data::buildDemo).
DemoOpenings postDemoOpenings(const std::string& dir);

}  // namespace orv::programs::accounts
