#pragma once
// `bpt`: the final accounts screen of the menu ids "trd" (trading account),
// "pl" (profit and loss account) and "bs" (balance sheet). Both sides'
// schedules with their totals and the result, under the date of the stored
// figures; a schedule opens its annexure (F3, Enter or a double click) and
// the trial balance is built again when that closes; "Rebuild Trial
// Balance" builds as on the "As On" box (before any build it proposes the
// date the trial balance form starts with); "Print" writes the 11-column
// statement.
#include <QButtonGroup>
#include <QDialog>
#include <QKeyEvent>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/accounts/final_accounts.h"
#include "report/xmlobj.h"

namespace orv::forms::accr {

class bpt : public QDialog {
  Q_OBJECT
 public:
  bpt(Shell& shell, programs::accounts::FinalStatement statement);

  void refreshScreen();  // the stored figures under their date
  void rebuild();        // "Rebuild Trial Balance"; false when the date is refused
  void openSchedule(bool left);  // the annexure of the current schedule of a side
  void print();          // "Print"
  const programs::accounts::FinalAccounts& shown() const { return shown_; }
  const std::string& asOn() const { return asOn_; }

  controls::txt* txtheading = nullptr;
  controls::clist* lstleft = nullptr;
  controls::clist* lstright = nullptr;
  controls::txt* txtltotal = nullptr;
  controls::txt* txtrtotal = nullptr;
  controls::lbl* lblgrossl = nullptr;
  controls::txt* txtgrossl = nullptr;
  controls::lbl* lblgrossr = nullptr;
  controls::txt* txtgrossr = nullptr;
  controls::lbl* lblresultl = nullptr;
  controls::txt* txtresultl = nullptr;
  controls::lbl* lblresultr = nullptr;
  controls::txt* txtresultr = nullptr;
  controls::txt* txtdate = nullptr;
  controls::btn* cmdrebuild = nullptr;
  QButtonGroup* optpaper = nullptr;  // 1 Landscap, 2 Portrait
  controls::btn* cmdprint = nullptr;
  controls::btn* cmdexit = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fillSide(controls::clist* list, const std::vector<programs::accounts::FinalSchedule>& side);
  Shell& shell_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
  programs::accounts::FinalStatement statement_;
  programs::accounts::FinalAccounts shown_;
  std::string asOn_;
};

// The menu's opening: the statement of the two schedule heads it set.
void openbpt(Shell& shell);

}  // namespace orv::forms::accr
