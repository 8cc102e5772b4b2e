#pragma once
// `mascmp`: the list screen "Make Master" of menu id "cmpmas".
#include "forms/masters/code_master_list.h"

namespace orv::forms::masters {

class mascmp : public CodeMasterList {
 public:
  explicit mascmp(Shell& shell);
};

// Opens the screen from the main menu.
void openmascmp(Shell& shell);

}  // namespace orv::forms::masters
