#pragma once
// `mascity`: the list screen "City/Area Master" of menu id "citymas".
#include "forms/masters/code_master_list.h"

namespace orv::forms::masters {

class mascity : public CodeMasterList {
 public:
  explicit mascity(Shell& shell);

 protected:
  std::string cell(const engine::Record& row, const std::string& field) override;
};

// Opens the screen from the main menu.
void openmascity(Shell& shell);

}  // namespace orv::forms::masters
