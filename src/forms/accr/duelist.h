#pragma once
// `duelist`: the outstanding options screen of menu ids "rdue" (receivable
// dues) and "pdue" (payable dues). It chooses the parties (by agent, party,
// group, area or financier, with tick lists whose ticks are the lists' own,
// never written to the shared masters), the as-on date, the counting
// basis, credit days, ageing slabs, which parties to list and the print
// style; Show opens the dues screen `duesshow` on them.
//
// "Post Due Challan To Ledger" keeps the pending challans as this screen's
// own lines for its computations: the shared ledger is not written, so no
// other seat's ledger or trial balance sees them, and nothing is left
// behind when the screen closes or the program ends.
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <vector>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/accounts/dues.h"

namespace orv::forms::accr {

class duelist : public QDialog {
  Q_OBJECT
 public:
  explicit duelist(Shell& shell);
  ~duelist() override;

  // A change of a filter box made by the user: its list follows the box,
  // other boxes are cleared as the installation code says, and a ticked
  // box puts the focus in its list.
  void filterChanged(programs::accounts::DuesFilter box);
  // The options as the boxes hold them.
  programs::accounts::DuesOptions options() const;
  // "Show": checks the options (a bad box is named and gets the focus) and
  // opens the dues screen on them; `shown()` then holds the dues it last
  // computed.
  void show1();
  void postChallans();  // "Post Due Challan To Ledger"
  const programs::accounts::TemporaryLines& pendingLines() const { return pending_; }
  const std::vector<programs::accounts::DueRow>& shown() const { return shown_; }

  bool rcvbl = true;
  std::string instsrno;

  QCheckBox* agtck = nullptr;
  QCheckBox* masck = nullptr;
  QCheckBox* agmck = nullptr;
  QCheckBox* arack = nullptr;
  QCheckBox* hypwise = nullptr;
  controls::dropdownlst* agtduelist = nullptr;
  controls::dropdownlst* masduelist = nullptr;
  controls::dropdownlst* agmduelist = nullptr;
  controls::dropdownlst* araduelist = nullptr;
  controls::dropdownlst* hypmas = nullptr;
  QButtonGroup* style = nullptr;   // 1 to 4
  QCheckBox* intp = nullptr;
  QCheckBox* duedtp = nullptr;
  QCheckBox* odp = nullptr;
  QCheckBox* crdayfrm = nullptr;
  controls::txt* crdays = nullptr;
  controls::txt* adueday = nullptr;
  controls::txt* ag1 = nullptr;
  controls::txt* ag2 = nullptr;
  controls::txt* ag3 = nullptr;
  controls::txt* date = nullptr;
  QButtonGroup* bybndt = nullptr;  // 1 Bill Date, 2 Due Date
  QCheckBox* allParty = nullptr;
  QCheckBox* allpartyzero = nullptr;
  QCheckBox* sumonly = nullptr;
  controls::btn* Btn1 = nullptr;
  controls::btn* cmdPostChallan = nullptr;
  controls::btn* cmdexit = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QCheckBox* box(programs::accounts::DuesFilter f) const;
  controls::dropdownlst* list(programs::accounts::DuesFilter f) const;

  Shell& shell_;
  controls::ScreenContext ctx_;
  programs::accounts::TemporaryLines pending_;
  std::vector<programs::accounts::DueRow> shown_;
};

void openduelist(Shell& shell);

}  // namespace orv::forms::accr
