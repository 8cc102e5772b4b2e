#pragma once
// `masagm`: the list screen "A/c Group Master" of menu id "partygrp".
#include "forms/masters/code_master_list.h"

namespace orv::forms::masters {

class masagm : public CodeMasterList {
 public:
  explicit masagm(Shell& shell);
};

// Opens the screen from the main menu.
void openmasagm(Shell& shell);

}  // namespace orv::forms::masters
