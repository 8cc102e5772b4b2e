#pragma once
// `massch`: the schedule master list "Schedule Master" of menu id
// "schmas": the schedules by name with the particulars of the current one,
// its alternate schedule set or cleared, and `debsch` / `crdsch` rebuilt at
// every refresh.
#include "controls/dropdownlst.h"
#include "forms/masters/master_list.h"

namespace orv::forms::masters {

class massch : public MasterListScreen {
 public:
  explicit massch(Shell& shell);

  void saveAlternate();   // "Save Alter Schedule"
  void clearAlternate();  // "Clear Alter Schedule"
  std::string underText() const;  // the panel's "Under "
  // The panel's read-only values: "Name", "Under ", "Annexture",
  // "Order In Print", "Alternate Schedule" (its code) and "Alternate Name".
  std::string panelValue(const std::string& caption) const;

  controls::dropdownlst* cmbalt = nullptr;
  controls::lbl* lblunder = nullptr;
  controls::lbl* lblaltname = nullptr;
  controls::lbl *lblname = nullptr, *lblanex = nullptr, *lblord = nullptr, *lblalt = nullptr;
  controls::btn* cmdsavealt = nullptr;
  controls::btn* cmdclearalt = nullptr;

 protected:
  std::vector<ListRow> query() override;
  void openEntry(bool adding, const std::string& key) override;
  bool deleteRow(const ListRow& row) override;
  void rowChanged() override;
  void refreshed() override;
};

void openmassch(Shell& shell);

}  // namespace orv::forms::masters
