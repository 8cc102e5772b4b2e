#pragma once
// The cross-table of a make's sales with the ledger balance
// (`cmpagmmassal`, "Company Party Product Wise Sales") and the account group
// sales screen (`anaagmcmpsal`, "A/c Group Wise Sales"), whose View says the
// report is under construction. Each screen's account-group ticks are its
// own: nothing is written to the account group master or any other table.
#include <QLabel>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/exit_only_dialog.h"
#include "controls/report_controls.h"
#include "controls/screen.h"
#include "forms/dispatch.h"
#include "programs/registers/analysis_ledger.h"
#include "report/xmlobj.h"

namespace orv::forms::invr {

class cmpagmmassal : public controls::ExitOnlyDialog {
 public:
  explicit cmpagmmassal(Shell& shell);
  // "View": false when a date was refused or the report was refused (the
  // message said why).
  bool view();
  programs::registers::LedgerCrossTableOptions options();

  QLabel* lblheading = nullptr;
  controls::dropdownlst* bkgrpitlst = nullptr;  // "Company": the make
  controls::date* date = nullptr;
  controls::dropdownlst* grpitlst = nullptr;    // "A/c Group": ticked groups
  controls::btn* cmdview = nullptr;
  controls::btn* cmdexit = nullptr;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
};

class anaagmcmpsal : public controls::ExitOnlyDialog {
 public:
  explicit anaagmcmpsal(Shell& shell);
  // Says "Report Under Construction...." and writes nothing.
  void view();

  QLabel* lblheading = nullptr;
  controls::dropdownlst* agmList = nullptr;
  controls::dropdownlst* anacmpdisp = nullptr;
  controls::date* date = nullptr;
  controls::btn* cmdview = nullptr;
  controls::btn* cmdexit = nullptr;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
};

void opencmpagmmassal(Shell& shell);
void openanaagmcmpsal(Shell& shell);

}  // namespace orv::forms::invr
