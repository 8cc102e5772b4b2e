#pragma once
// `masfom`: the list screen "Model Group" of menu id "pgrpmas".
#include "forms/masters/code_master_list.h"

namespace orv::forms::masters {

class masfom : public CodeMasterList {
 public:
  explicit masfom(Shell& shell);
};

// Opens the screen from the main menu.
void openmasfom(Shell& shell);

}  // namespace orv::forms::masters
