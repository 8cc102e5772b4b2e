#pragma once
// The tax category list `mastax` (menu id `taxmas`).
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <array>
#include <map>
#include <string>
#include <vector>
#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/dropdownlst.h"
#include "controls/masters.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "forms/masters/master_list.h"

namespace orv::forms::masters {

class mastax : public QDialog, public CodeList {
 public:
  explicit mastax(Shell& shell);
  void rebuild() override;
  void setCurrent(int row);
  const std::vector<std::string>& categories() const { return codes_; }
  // The panel's value under a caption ("Tax Type" gives the kind shown).
  std::string panel(const std::string& caption) const;

  controls::btn *cmdadd, *cmdedit, *cmddel, *cmdexit;

 private:
  void showCurrent();
  void runEntry(controls::MasterCall& call) override;
  void deleteRow(const std::string& code) override;
  void keyPressEvent(QKeyEvent* e) override;

  Shell& shell_;
  controls::ScreenContext ctx_;
  std::map<std::string, QLabel*> panel_;
  std::string srchcode_;
};

// The main menu's `taxmas`.
void openmastax(Shell& shell);

}  // namespace orv::forms::masters
