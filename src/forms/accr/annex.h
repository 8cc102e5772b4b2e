#pragma once
// `annex`: the annexure "ANNEXURE", the accounts of one schedule or of one
// party group with the balances the last trial balance build stored. An
// account opens its ledger (`lgr_anex`; F3, Enter or a double click), after
// which the trial balance is built again as on the date of the figures
// shown; "Print" writes the list.
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/dropdownlst.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/accounts/annexure.h"
#include "report/xmlobj.h"

namespace orv::forms::accr {

class annex : public QDialog {
  Q_OBJECT
 public:
  // `schedule` and `group`: the handed codes (`asch21`, `grp21`); blank or
  // unknown ones give the drop-down list's last choice, else its first row.
  annex(Shell& shell, const std::string& schedule, const std::string& group);

  void readList();          // the list and totals in the present mode
  void setBySchedule(bool bySchedule);
  bool bySchedule() const { return bySchedule_; }
  void openAccount();       // the ledger of the current row
  void print();             // "Print"
  const programs::accounts::Annexure& shown() const { return shown_; }
  const std::string& schedule() const { return schedule_; }
  const std::string& group() const { return group_; }
  const std::string& asOn() const { return asOn_; }

  controls::dropdownlst* cmbschedule = nullptr;
  QCheckBox* chkschedule = nullptr;
  controls::dropdownlst* cmbgroup = nullptr;
  QCheckBox* chkgroup = nullptr;
  controls::dropdownlst* cmbaccount = nullptr;
  controls::clist* lstannex = nullptr;
  controls::txt* txtdr = nullptr;
  controls::txt* txtcr = nullptr;
  controls::btn* cmdprint = nullptr;
  controls::txt* txtlines = nullptr;
  controls::btn* cmdexit = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rowChanged();
  Shell& shell_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
  std::string schedule_, group_, asOn_;
  bool bySchedule_ = true;
  programs::accounts::Annexure shown_;
};

// The main menu's "Annexures": no schedule or group handed.
void openannex(Shell& shell);

}  // namespace orv::forms::accr
