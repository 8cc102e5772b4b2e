#pragma once
// The report screens of the VAT 08 Part I registers (`vat08new`,
// `vat08new1`), the tax-type-wise registers (`vat08new2`, `vat08-ii3`) and
// the VAT 07-A tax-wise summary (`vat07a_taxwise`): full screen without a
// title bar, their title, the dealer choice, date range, branch selector,
// check boxes and party list each has, "Print" and "Exit" (Esc). And the C
// form request list `vatcformrequestform`: a centred window with the date
// range, the tax category list (ticks this seat's own) or the debit
// account list, "View" and "Exit".
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>

#include "controls/exit_only_dialog.h"
#include <QLabel>
#include <optional>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/report_controls.h"
#include "controls/screen.h"
#include "forms/dispatch.h"
#include "report/xmlobj.h"

namespace orv::forms::invr {

enum class VatRegister { Vat08New, Vat08New1, Vat08New2, Vat08Ii3, Vat07aTaxWise };

struct VatRegisterScreen {
  VatRegister report;
  const char* name;   // "vat08new1"
  const char* title;  // the heading label
};
const std::vector<VatRegisterScreen>& vatRegisterScreens();

class vatregrpt : public controls::ExitOnlyDialog {
 public:
  vatregrpt(Shell& shell, VatRegister report);

  // "Print": checks the dates, prints and opens the workbook, then names
  // the VAT the run found in no column; false when a date was refused or
  // the register refused the run (the message said why, nothing written).
  bool print();

  QLabel* lbltitle = nullptr;
  QButtonGroup* vatdlr = nullptr;  // the sales registers: 1 VAT dealers, 2 others (, 3 all)
  controls::date* date = nullptr;
  controls::branchselect* branchselect = nullptr;  // the sales registers
  QCheckBox* printSchedule = nullptr;              // `vat08new`, `vat08new1`
  QCheckBox* isMasWise = nullptr;                  // `vat08new1`, `vat08new2`
  controls::dropdownlst* MasLstVat = nullptr;      // with isMasWise
  controls::btn* cmdprint = nullptr;
  controls::btn* cmdexit = nullptr;
  controls::btn* cmdoldprint = nullptr;  // hidden and disabled: never reached

 protected:

 private:
  std::optional<std::string> branch();
  Shell& shell_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
  VatRegister report_;
  bool leaving_ = false;
};

class vatcformrequestform : public controls::ExitOnlyDialog {
 public:
  explicit vatcformrequestform(Shell& shell);

  // "View": the list of the ticked categories or of the chosen account;
  // false when refused (the message said why, nothing written).
  bool view();

  controls::date* date = nullptr;
  QCheckBox* chktax = nullptr;       // "Select Tax Category"
  controls::dropdownlst* lsttax = nullptr;
  QCheckBox* chkacc = nullptr;       // "Select Debit A/c"
  controls::dropdownlst* lstacc = nullptr;
  controls::btn* cmdview = nullptr;
  controls::btn* cmdexit = nullptr;

 protected:

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
  bool leaving_ = false;
};

void openvatregrpt(Shell& shell, VatRegister report);
void openvatcformrequestform(Shell& shell);

}  // namespace orv::forms::invr
