#pragma once
// The unit entry `masunitconvadd` ("Unit Conversion Master").
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QRadioButton>
#include <array>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/masters.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "forms/masters/master_list.h"

namespace orv::forms::masters {

class masunitconvadd : public QDialog {
 public:
  explicit masunitconvadd(controls::MasterCall& call);
  // Save: true when written (`code21` holds the code). An add opened from
  // the list empties the name and stays with what else was entered.
  bool save();
  // Leaving the "Base Unit" list: the mode lists are filled again for the
  // chosen kind (an add sets them all back to "Divide").
  void baseUnitLeft();
  int baseKind() const;

  controls::txt* txtname;
  QComboBox* cmbbase;                         // kinds in alphabetical order
  std::array<controls::txt*, 10> factors{};   // 1..9
  std::array<QComboBox*, 10> modes{};         // 1..9: "Divide", "Multiply"
  std::array<QRadioButton*, 10> minor{};      // 1..9
  controls::btn *cmdsave, *cmdexit;

 private:
  void fillModes(int kind, const std::array<int, 10>* stored);
  controls::MasterCall& call_;
  controls::ScreenContext ctx_;
  bool addmode_, frmmaster_;
  std::string code_;
};

void registerMasunitconvadd();

}  // namespace orv::forms::masters

// The list screen lives in its own file; included for the callers of both.
#include "forms/masters/masunitconv.h"
