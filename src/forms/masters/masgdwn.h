#pragma once
// `masgdwn`: the list screen "Godown Master" of menu id "gdwnmas".
#include "forms/masters/code_master_list.h"

namespace orv::forms::masters {

class masgdwn : public CodeMasterList {
 public:
  explicit masgdwn(Shell& shell);

 protected:
  bool emptyAsksRights() const override { return false; }
};

// Opens the screen from the main menu.
void openmasgdwn(Shell& shell);

}  // namespace orv::forms::masters
