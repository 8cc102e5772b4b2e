#pragma once
// `maslct`: the list screen "Location Master" of menu id "lctmas".
#include "forms/masters/code_master_list.h"

namespace orv::forms::masters {

class maslct : public CodeMasterList {
 public:
  explicit maslct(Shell& shell);
};

// Opens the screen from the main menu.
void openmaslct(Shell& shell);

}  // namespace orv::forms::masters
