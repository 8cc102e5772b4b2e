#pragma once
// `mashyp`: the list screen "Hypothication Master" of menu id "mashyp".
#include "forms/masters/code_master_list.h"

namespace orv::forms::masters {

class mashyp : public CodeMasterList {
 public:
  explicit mashyp(Shell& shell);

 protected:
  bool keepsRowOnRefresh() const override { return false; }
};

// Opens the screen from the main menu.
void openmashyp(Shell& shell);

}  // namespace orv::forms::masters
