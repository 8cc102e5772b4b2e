#pragma once
// The VAT centre `vatcnt` ("VAT CENTER", behind the main menu's `vatcnt`
// item) and the old-formats centre `vatcnt-old`, each one button per VAT
// report screen, opened modally through one table; a report not yet in
// this version says so. And `vatbillrpt`, the report screen of the
// bill-wise VAT reports (programs/vat/bill_reports.h): a date range,
// "Print" and "Exit".
#include <QDialog>

#include "controls/exit_only_dialog.h"
#include <QLabel>
#include <functional>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/flc.h"
#include "controls/report_controls.h"
#include "controls/screen.h"
#include "forms/dispatch.h"
#include "programs/vat/bill_reports.h"
#include "report/xmlobj.h"

namespace orv::forms::invr {

// One button of a centre: its caption, the screen it opens and how.
struct VatCentreButton {
  const char* caption;
  const char* screen;  // the screen's name in the report screens' folder
  // Opens it modally; nullptr while the screen is not in this version.
  std::function<void(Shell&)> open;
  bool setsOption1 = false;  // `option1` = "PUR" just before it opens
};

// A modal centre, left only by Exit (or Esc); its caption blinks while it
// is shown.
class VatCentre : public controls::ExitOnlyDialog {
 public:
  VatCentre(Shell& shell, const char* name, const char* caption, const char* screenFile,
            std::vector<VatCentreButton> buttons);

  // The button of a caption (access-key marks ignored); nullptr when none.
  controls::btn* button(const QString& caption) const;
  // Presses the button of entry `i` as a click does.
  void choose(std::size_t i);
  const std::vector<VatCentreButton>& entries() const { return entries_; }

  controls::flc* flccentre = nullptr;
  controls::btn* cmdexit = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::vector<VatCentreButton> entries_;
  std::vector<controls::btn*> buttons_;
  bool leaving_ = false;
};

// The tables of the two centres, in their order (Exit not included).
std::vector<VatCentreButton> vatCentreButtons();
std::vector<VatCentreButton> oldFormatButtons();

class vatbillrpt : public controls::ExitOnlyDialog {
 public:
  vatbillrpt(Shell& shell, programs::vat::BillReport report);

  // "Print": checks the dates, prints the report and opens the workbook;
  // false when a date was refused (the message said, nothing written).
  bool print();

  QLabel* lbltitle = nullptr;
  QLabel* lblsubtitle = nullptr;  // VAT 08 Part I only
  controls::date* date = nullptr;
  controls::btn* cmdprint = nullptr;
  controls::btn* cmdexit = nullptr;

 protected:

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
  programs::vat::BillReport report_;
  bool leaving_ = false;
};

// The screen's name and labels of each bill-wise report.
struct VatBillScreen {
  programs::vat::BillReport report;
  const char* name;      // "vat08"
  const char* title;     // the title label
  const char* subtitle;  // "" when none
};
const std::vector<VatBillScreen>& vatBillScreens();

void openvatcnt(Shell& shell);
void openvatcntold(Shell& shell);
void openvatbillrpt(Shell& shell, programs::vat::BillReport report);

}  // namespace orv::forms::invr
