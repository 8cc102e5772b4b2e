/*
 * Builds two analysis screens from the same parts, a make list, an account-group list with ticks
 * and a period, and runs the report of the first. There View checks the period, gathers the
 * widgets into an options value and lets ledgerCrossTable work on the screen's own xmlobj_. That
 * object is shown only for the outcome Written; the other outcomes handled here become a message,
 * and the focus goes to a list the user can change. View of the second screen reads none of its
 * fields.
 */
#include "forms/invr/cmpagmmassal.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "controls/lbl.h"
#include "forms/invr/anaprdesn.h"
#include "forms/invr/anasales.h"
#include "forms/invr/register.h"
#include "forms/invr/report_buttons.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"

namespace orv::forms::invr {

namespace pr = programs::registers;

namespace {

controls::dropdownlst* makes(QWidget* parent, const char* name) {
  return analysisMasterList(parent, name, "cmp", {{"name", 'C', 30, 0}, {"code", 'C', 3, 0}});
}

// The account groups by name with the list's own ticks; Space ticks one,
// F10 all.
controls::dropdownlst* accountGroups(QWidget* parent, const char* name) {
  // Two widths serve three fields: name and tik get one each, and code, the third field, gets
  // none.
  auto* l = analysisMasterList(parent, name, "agm", {{"name", 'C', 30, 0}, {"tik", 'C', 1, 0}, {"code", 'C', 3, 0}},
                               {}, 2, "300,30");
  l->multisele = true;
  l->tikfile = "agm";
  return l;
}

void labelled(QWidget* screen, QGridLayout* g, int line, const char* label, QWidget* w) {
  // The label's object name is derived from the widget's, so the widget must be named before this
  // call: grpitlst gets lblgrpitlst.
  g->addWidget(new controls::lbl(screen, "lbl" + w->objectName(), label), line, 0);
  g->addWidget(w, line, 1);
}

}  // namespace

cmpagmmassal::cmpagmmassal(Shell& shell)
    : shell_(shell), ctx_(shell.session, shell.company, "CMPAGMMASSAL.SCX"), xmlobj_(shell.session, shell.company) {
  ctx_.attach(this);
  QVBoxLayout* box = analysisFrame(this, "cmpagmmassal", "Company Party Product Wise Sales", lblheading);
  auto* g = new QGridLayout;
  bkgrpitlst = makes(this, "bkgrpitlst");
  labelled(this, g, 0, "Company", bkgrpitlst);
  date = analysisDates(this);
  g->addWidget(date, 1, 0, 1, 2, Qt::AlignHCenter);
  grpitlst = accountGroups(this, "grpitlst");
  labelled(this, g, 2, "A/c Group", grpitlst);
  box->addLayout(g);
  box->setAlignment(g, Qt::AlignHCenter);
  loadAnalysisLists({bkgrpitlst, grpitlst});
  printAndExit(this, box, cmdview, cmdexit, [this] { view(); }, [this] { leave(); }, "cmdview", "&View");
  // cmdexit is null until printAndExit has filled it, so its caption can be changed only after
  // that call.
  cmdexit->setText("E&xit");
  bkgrpitlst->Text1->setFocus();
}

// Reads the widgets afresh at each call and refuses nothing itself: view() tests the period
// beforehand, and the run reports its own refusals through its outcome.
pr::LedgerCrossTableOptions cmpagmmassal::options() {
  pr::LedgerCrossTableOptions o;
  o.from = date->from().stored();
  o.to = date->to().stored();
  o.make = bkgrpitlst->seleval();
  o.makeName = bookListName(bkgrpitlst);
  o.groups = grpitlst->tickedCodes();
  return o;
}

bool cmpagmmassal::view() {
  Session& s = shell_.session;
  // Tested before options() is built, so a refused period ends the press with no report run.
  if (!periodOk(s, date)) return false;
  const pr::LedgerCrossTableRun run = pr::ledgerCrossTable(s, xmlobj_, options());
  switch (run.outcome) {
    case pr::LedgerCrossTableOutcome::Written: xmlobj_.xmlshow(); return true;
    case pr::LedgerCrossTableOutcome::NoGroup:
      s.ui().message("Please Select atleast one Group", "ORV::Error", MsgIcon::Stop);
      grpitlst->Text1->setFocus();
      break;
    case pr::LedgerCrossTableOutcome::NoParty:
      s.ui().message("No Party exist for the selected Group(s)", "ORV::Error", MsgIcon::Stop);
      grpitlst->Text1->setFocus();
      break;
    case pr::LedgerCrossTableOutcome::NoTransaction:
      s.ui().message("No Transaction Found", "ORV:Error", MsgIcon::Stop);
      bkgrpitlst->Text1->setFocus();
      break;
    // The message text is built from the products value the run hands back.
    case pr::LedgerCrossTableOutcome::TooManyColumns:
      s.ui().message(pr::tooManyProductColumnsText(run.products), "ORV:Report", MsgIcon::Stop);
      bkgrpitlst->Text1->setFocus();
      break;
  }
  // Reached only by the outcomes that broke out of the switch after their message; Written has
  // already returned true.
  return false;
}

anaagmcmpsal::anaagmcmpsal(Shell& shell) : shell_(shell), ctx_(shell.session, shell.company, "ANAAGMCMPSAL.SCX") {
  ctx_.attach(this);
  QVBoxLayout* box = analysisFrame(this, "anaagmcmpsal", "A/c Group Wise Sales", lblheading);
  auto* g = new QGridLayout;
  agmList = accountGroups(this, "agmList");
  labelled(this, g, 0, "A/C GROUP", agmList);
  anacmpdisp = makes(this, "anacmpdisp");
  labelled(this, g, 1, "MAKE", anacmpdisp);
  date = analysisDates(this);
  g->addWidget(date, 2, 0, 1, 2, Qt::AlignHCenter);
  box->addLayout(g);
  box->setAlignment(g, Qt::AlignHCenter);
  loadAnalysisLists({agmList, anacmpdisp});
  printAndExit(this, box, cmdview, cmdexit, [this] { view(); }, [this] { leave(); }, "cmdview", "&View");
  cmdexit->setText("E&xit");
  agmList->Text1->setFocus();
}

void anaagmcmpsal::view() {
  shell_.session.ui().message("Report Under Construction....", "ORV:Error", MsgIcon::Stop);
}

void opencmpagmmassal(Shell& shell) {
  // The screen is a local object, so its widgets and its xmlobj_ last just until runModal returns.
  cmpagmmassal screen(shell);
  masters::runModal(shell.session, screen);
}

void openanaagmcmpsal(Shell& shell) {
  anaagmcmpsal screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::invr
