#pragma once
// `mastpt`: the list screen "Transport Master" of menu id "tptmas".
#include "forms/masters/code_master_list.h"

namespace orv::forms::masters {

class mastpt : public CodeMasterList {
 public:
  explicit mastpt(Shell& shell);
};

// Opens the screen from the main menu.
void openmastpt(Shell& shell);

}  // namespace orv::forms::masters
