#pragma once
// The report screens of the dealer-wise VAT annexures and the per-category
// summaries (programs/vat/annexures.h): `vat07a`, `vat07new`,
// `vat07a_140714`, `vat08a`, `vat07summ` and `vat08summ`. Each is full
// screen without a title bar: its title, its option groups, the date range,
// the branch selector where the report has one, its check boxes, "Print"
// and "Exit" (Esc).
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>

#include "controls/exit_only_dialog.h"
#include <QLabel>
#include <vector>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/report_controls.h"
#include "controls/screen.h"
#include "forms/dispatch.h"
#include "programs/vat/annexures.h"
#include "report/xmlobj.h"

namespace orv::forms::invr {

enum class VatAnnexure { Vat07a, Vat07New, Vat07a140714, Vat08a, Vat07Summary, Vat08Summary };

struct VatAnnexureScreen {
  VatAnnexure report;
  const char* name;   // "vat07a"
  const char* title;  // the title label
};
const std::vector<VatAnnexureScreen>& vatAnnexureScreens();

class vatannexrpt : public controls::ExitOnlyDialog {
 public:
  vatannexrpt(Shell& shell, VatAnnexure report);

  // "Print": checks the dates, prints and opens the workbook, then names
  // what the run left out; false when a date was refused.
  bool print();

  QLabel* lbltitle = nullptr;
  controls::date* date = nullptr;
  controls::branchselect* branchselect = nullptr;  // not on the VAT 07 summary
  // Option groups; those the report has not stay null.
  QButtonGroup* capgoods = nullptr;      // 1 other, 2 capital (3 all: 14-7-2014)
  QButtonGroup* purchaseType = nullptr;  // 1 within, 2 out of state, 3 all
  QButtonGroup* inputCredit = nullptr;   // 1 allowed, 2 not (14-7-2014)
  QButtonGroup* vatdlr = nullptr;        // 1 VAT dealers, 2 others, 3 all
  QCheckBox* inclExempted = nullptr;
  QCheckBox* printSchedule = nullptr;    // VAT 07 NEW
  QCheckBox* isbookwise = nullptr;       // VAT 08 summary
  controls::dropdownlst* bkgrpitlst = nullptr;
  controls::btn* cmdprint = nullptr;
  controls::btn* cmdexit = nullptr;

 protected:

 private:
  QButtonGroup* options(QWidget* parent, const char* name, const char* caption, const std::vector<const char*>& items,
                        int start);
  std::optional<std::string> branch();
  Shell& shell_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
  VatAnnexure report_;
  bool leaving_ = false;
};

void openvatannex(Shell& shell, VatAnnexure report);

}  // namespace orv::forms::invr
