#pragma once
// The product pack unit entry `masprdunitadd` ("Product / Packing Wise Unit
// Conversion Master").
#include <QCheckBox>
#include <QDialog>
#include <QListWidget>
#include <string>
#include <utility>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/dropdownlst.h"
#include "controls/masters.h"
#include "controls/txt.h"
#include "forms/dispatch.h"

namespace orv::forms::masters {

class masprdunitadd : public QDialog {
 public:
  // Reads `code21` (product) and `pkcode21` (pack).
  explicit masprdunitadd(controls::MasterCall& call);
  bool save();  // closes after a save
  void selectUnit();
  void unselectUnit();
  void reloadUnits();  // after the unit entry of "..."
  std::vector<std::string> selectedUnits() const;

  controls::dropdownlst* cmbbase;
  controls::txt* txtstkround;
  QListWidget *lstavailable, *lstselected;
  controls::btn *cmdselect, *cmdunselect, *cmdunit, *cmdsave, *cmdexit;

 private:
  void fill(const std::vector<std::string>& selected);
  controls::MasterCall& call_;
  controls::ScreenContext ctx_;
  std::string product_, pack_;
};

}  // namespace orv::forms::masters

// The list screen lives in its own file; included for the callers of both.
#include "forms/masters/masprdpackunit.h"
