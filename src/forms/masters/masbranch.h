#pragma once
// `masbranch`: the list screen "Branch Master" of menu id "brnchmas".
#include "forms/masters/code_master_list.h"

namespace orv::forms::masters {

class masbranch : public CodeMasterList {
 public:
  explicit masbranch(Shell& shell);
  controls::lbl* lblsuper = nullptr;  // the current branch's super branch

 protected:
  bool allowEditOrDelete(const ListRow& row, bool deleting) override;
  void rowChanged() override;
};

// Opens the screen from the main menu.
void openmasbranch(Shell& shell);

}  // namespace orv::forms::masters
