#pragma once
// The unit entry `masunitconvadd` ("Unit Conversion Master") and the unit
// list `masunitconv` ("UNIT CONVERSION MASTER", menu id `unitconmas`).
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

class masunitconv : public QDialog, public CodeList {
 public:
  explicit masunitconv(Shell& shell);
  void rebuild() override;
  void setCurrent(int row);
  const std::vector<std::string>& units() const { return codes_; }
  // The panel: a factor's text ("In Liters" ...) and its mode text.
  std::string factorShown(int kind) const;
  std::string modeShown(int kind) const;

  controls::btn *cmdadd, *cmdedit, *cmddel, *cmdexit;

 private:
  void showCurrent();
  void runEntry(controls::MasterCall& call) override;
  void deleteRow(const std::string& code) override;
  void keyPressEvent(QKeyEvent* e) override;
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::array<QLabel*, 10> factors_{}, modes_{};
  QLabel *name_, *base_;
  std::array<QRadioButton*, 10> minor_{};
};

void registerMasunitconvadd();
// The main menu's `unitconmas`.
void openmasunitconv(Shell& shell);

}  // namespace orv::forms::masters
