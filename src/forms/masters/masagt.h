#pragma once
// `masagt`: the list screen "Sales Man/Agent Master" of menu id "agtmas".
#include "forms/masters/code_master_list.h"

namespace orv::forms::masters {

class masagt : public CodeMasterList {
 public:
  explicit masagt(Shell& shell);
};

// Opens the screen from the main menu.
void openmasagt(Shell& shell);

}  // namespace orv::forms::masters
