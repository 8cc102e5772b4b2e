#pragma once
// `bpt_trial`: the trial balance form of menu id "tbal". It builds the
// trial balance as on a date (which also becomes the company's trial
// balance date), opens the trial balance view, and prints in four styles
// the figures of this screen's last build (the stored balances when it has
// not built). Printing and viewing never build.
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QRadioButton>
#include <QTabWidget>
#include <optional>
#include <vector>

#include "controls/btn.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/accounts/tbal_print.h"
#include "report/xmlobj.h"

namespace orv::forms::accr {

class bpt_trial : public QDialog {
  Q_OBJECT
 public:
  explicit bpt_trial(Shell& shell);

  void build();      // "Build"
  void view();       // "View"
  void print();      // "Print"
  void refreshForm();  // the date box from the stored trial balance date

  programs::accounts::TrialPrintStyle style() const;
  void setStyle(programs::accounts::TrialPrintStyle style);

  QTabWidget* pageframe = nullptr;
  controls::txt* txtfrom = nullptr;
  controls::txt* txtto = nullptr;
  controls::txt* txtdate = nullptr;
  controls::btn* cmdbuild = nullptr;
  controls::btn* cmdview = nullptr;
  controls::btn* cmdprint = nullptr;
  controls::btn* cmdexit = nullptr;
  QButtonGroup* optstyle = nullptr;
  QCheckBox* chkcity = nullptr;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
  std::optional<std::vector<programs::accounts::TrialAccount>> built_;  // the last Build's figures
};

void openbpt_trial(Shell& shell);

}  // namespace orv::forms::accr
