#pragma once
// `masnar`: the list screen "Naration Master" of menu id "narmas".
#include "forms/masters/code_master_list.h"

namespace orv::forms::masters {

class masnar : public CodeMasterList {
 public:
  explicit masnar(Shell& shell);
};

// Opens the screen from the main menu.
void openmasnar(Shell& shell);

}  // namespace orv::forms::masters
