#pragma once
// The menu of the VAT-enabled account registers `vatmiscrpt` ("VAT ENABLED
// ACCOUNT REGISTER", behind the VAT centre's "VAT ENABLED ACCOUNT
// REGISTERS") and the report screens of the line-level registers
// (programs/vat/line_registers.h): `vataccreg_s` and `vataccreg_p` in the
// mode the menu leaves in `mode21`, the note registers `vataccreg_scr`,
// `vataccreg_scr_2`, `vataccreg_pcr_2`, and VAT 12 (`vat12`, from the VAT
// centre). Each report screen: its caption, the date range, the note
// registers' choice, "Print" and "Exit".
#include <QButtonGroup>
#include <QDialog>

#include "controls/exit_only_dialog.h"
#include <QLabel>
#include <QRadioButton>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/report_controls.h"
#include "controls/screen.h"
#include "forms/dispatch.h"
#include "forms/invr/vatcnt.h"
#include "programs/vat/line_registers.h"
#include "report/xmlobj.h"

namespace orv::forms::invr {

// The report screens of the line-level registers.
enum class LineScreen { SalesRegister, PurchaseRegister, NoteRegister, NoteRegister2, SupplierNotes, Vat12 };

struct LineScreenInfo {
  LineScreen screen;
  const char* name;     // "vataccreg_s"
  const char* caption;  // the caption label; the account registers take their mode's
};
const std::vector<LineScreenInfo>& lineScreens();

// The menu's buttons in their order (Exit not included): each sets
// `mode21` and opens its screen.
std::vector<VatCentreButton> vatMiscButtons();

class vatlinerpt : public controls::ExitOnlyDialog {
 public:
  // The account registers read their mode from `shell.menu.mode21` here.
  vatlinerpt(Shell& shell, LineScreen screen);

  // "Print": checks the dates, prints and opens the workbook; false when
  // nothing was written (a date refused, VAT 12's refusals).
  bool print();

  // The choice of the note registers (1 all, 2 credit, 3 debit).
  programs::vat::NoteChoice choice() const;

  QLabel* lblcaption = nullptr;
  QLabel* lblsubtitle = nullptr;  // VAT 12's "Sales Return"
  controls::date* date = nullptr;
  QButtonGroup* regtype = nullptr;  // note registers only
  QRadioButton* optall = nullptr;
  QRadioButton* optcredit = nullptr;
  QRadioButton* optdebit = nullptr;
  controls::btn* cmdprint = nullptr;
  controls::btn* cmdexit = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
  LineScreen screen_;
  programs::vat::RegisterMode mode_ = programs::vat::RegisterMode::SAL;
  bool leaving_ = false;
};

void openvatmiscrpt(Shell& shell);
void openvatlinerpt(Shell& shell, LineScreen screen);

}  // namespace orv::forms::invr
