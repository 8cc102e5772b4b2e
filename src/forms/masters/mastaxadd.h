#pragma once
// The tax category entry `mastaxadd` ("Tax Master").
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

// The caption of the account lists' first row, which stands for no account:
// a category whose account is blank shows it and saves blank again.
inline constexpr const char* kNoAccount = "(No Account)";

class mastaxadd : public QDialog {
 public:
  explicit mastaxadd(controls::MasterCall& call);

  // Save: true when written; `code21` holds the code.
  bool save();
  // The kind list's enabling rule (double-click or leaving the list).
  void applyKind();

  controls::txt *txtname, *txtshrtname, *txtstrate, *txtcst, *txtscst;
  QComboBox *cmbkind, *cmbtype;
  // The twelve account lists, in the order of the account fields.
  std::array<controls::dropdownlst*, 12> accounts;
  controls::btn *cmdsave, *cmdexit;

 private:
  controls::MasterCall& call_;
  controls::ScreenContext ctx_;
  bool addmode_, frmmaster_;
  std::string code_;
};

void registerMastaxadd();

}  // namespace orv::forms::masters

// The list screen lives in its own file; included for the callers of both.
#include "forms/masters/mastax.h"
