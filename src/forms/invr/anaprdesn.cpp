/*
 * Collects a period and some choices on two modal screens, turns them into options for the
 * analysis programs, and shows the workbook that comes back. The sales or purchase side comes from
 * the menu's hand-over, copied when a screen is built, while the branch is looked up again
 * whenever options() runs. In either screen view() checks the period first, then runs the analysis
 * on fresh options and passes the outcome to one shared helper, which shows the workbook or the
 * message. The frame, period box and list loading are plain functions outside the anonymous
 * namespace, so other analysis screens can use them.
 */
#include "forms/invr/anaprdesn.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "controls/lbl.h"
#include "data/company_globals.h"
#include "forms/invr/anasales.h"
#include "forms/invr/cmana.h"
#include "forms/invr/register.h"
#include "forms/invr/report_buttons.h"
#include "forms/invr/stkrpts.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"

namespace orv::forms::invr {

namespace pr = programs::registers;

namespace {

// The company's own word for a serial number; when it is blank the tick box built from it reads
// "Serial No. Wise".
QString serialWordText(const data::CompanyGlobals& company) {
  return QString::fromStdString(company.LBL_SERIAL.empty() ? std::string("Serial No.") : company.LBL_SERIAL);
}

// The branch code counts only while the switch is exactly 1; at any other value a code still held
// there is ignored and the result is an empty string.
std::string menuBranch(Session& session) {
  const ReportBranchSwitch& sw = reportBranchSwitch(session);
  return sw.rpt_branchWise == 1 ? sw.rpt_branchCode : std::string();
}

// The parent widget owns the box, so nobody deletes it by hand.
QCheckBox* tick(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QCheckBox(caption, parent);
  b->setObjectName(name);
  return b;
}

// A list enabled only while its tick box is ticked.
void enabledBy(QCheckBox* box, QWidget* list) {
  // A tick box starts unticked and `toggled` fires only on a change, so the starting state has to
  // be set by hand; the signal takes over from there.
  list->setEnabled(false);
  QObject::connect(box, &QCheckBox::toggled, list, &QWidget::setEnabled);
}

// Anything but Written ends in the message. The result is what view() returns, so true means that
// a workbook was shown.
bool shown(Session& session, pr::AnalysisOutcome outcome, report::xmlobj& x) {
  if (outcome == pr::AnalysisOutcome::Written) {
    x.xmlshow();
    return true;
  }
  session.ui().message("No Transaction Found", "ORV:Error", MsgIcon::Stop);
  return false;
}

}  // namespace

// The screen's frame: maximised, frameless, modal, the heading on top.
QVBoxLayout* analysisFrame(controls::ExitOnlyDialog* screen, const char* name, const QString& title, QLabel*& lblheading) {
  // The layout returned is already installed on the screen and holds a stretch and the heading;
  // callers append their grid and then the buttons, which therefore land below it. The heading
  // label is handed back through the reference so that the screen can keep it as a member.
  screen->setObjectName(name);
  screen->setWindowTitle(title);
  screen->setModal(true);
  screen->setWindowFlag(Qt::FramelessWindowHint);
  screen->setWindowState(Qt::WindowMaximized);
  auto* box = new QVBoxLayout(screen);
  box->addStretch(1);
  lblheading = heading(screen, "lblheading", title);
  box->addWidget(lblheading, 0, Qt::AlignHCenter);
  return box;
}

// Fixing the size at the one the control gave itself keeps the layout from stretching it.
controls::date* analysisDates(QWidget* parent) {
  auto* d = new controls::date(parent, "date");
  d->setFixedSize(d->size());
  d->setFrom(Date::today());
  d->setTo(Date::today());
  return d;
}

// The constructors call this once their lists exist and before they disable them, so the disabled
// state is what remains when the screen opens.
void loadAnalysisLists(std::initializer_list<controls::dropdownlst*> lists) {
  for (controls::dropdownlst* l : lists) {
    l->setSourcetype(3);
    l->prepareNewEntry();
  }
}

// ---- the product and serial analysis

anaprdesn::anaprdesn(Shell& shell)
    : callfrom(analysisHandOver(shell.session).callfrm21),
      shell_(shell),
      ctx_(shell.session, shell.company, "ANAPRDESN.SCX"),
      xmlobj_(shell.session, shell.company) {
  ctx_.attach(this);
  const QString title =
      QString::fromStdString(pr::serialAnalysisTitle(shell.session, pr::analysisSide(callfrom)));
  // The title depends on the side, so callfrom must already be set; it is the first member
  // initialised.
  QVBoxLayout* box = analysisFrame(this, "anaprdesn", title, lblheading);
  auto* g = new QGridLayout;
  date = analysisDates(this);
  g->addWidget(date, 0, 0, 1, 2, Qt::AlignHCenter);
  prdwise = tick(this, "prdwise", "Single Model Wise");
  g->addWidget(prdwise, 1, 0);
  anaprddisp = analysisMasterList(this, "anaprddisp", "prd", {{"name", 'C', 40, 0}, {"code", 'C', 6, 0}});
  anaprddisp->invokemaster = true;
  anaprddisp->invokealias = "prd";
  g->addWidget(new controls::lbl(this, "lblmodel", "Model"), 2, 0);
  g->addWidget(anaprddisp, 2, 1);
  makewise = tick(this, "makewise", "Make Wise");
  g->addWidget(makewise, 3, 0);
  anacmpdisp = analysisMasterList(this, "anacmpdisp", "cmp", {{"name", 'C', 30, 0}, {"code", 'C', 3, 0}});
  g->addWidget(anacmpdisp, 3, 1);
  box->addLayout(g);
  box->setAlignment(g, Qt::AlignHCenter);
  loadAnalysisLists({anaprddisp, anacmpdisp});
  anaprddisp->setEnabled(false);
  anacmpdisp->setEnabled(false);
  connect(prdwise, &QCheckBox::toggled, anaprddisp, &QWidget::setEnabled);
  // Make Wise stands in for the model: ticking it unticks and disables
  // Single Model Wise and its list; unticking gives them back.
  connect(makewise, &QCheckBox::toggled, this, [this](bool on) {
    anacmpdisp->setEnabled(on);
    // Unticking fires `toggled` at once, which already disables the model list. If Single Model
    // Wise was ticked when Make Wise is ticked, its tick is lost: unticking Make Wise later
    // enables the box again, but the model list stays disabled until the box is ticked anew.
    if (on) prdwise->setChecked(false);
    prdwise->setEnabled(!on);
    anaprddisp->setEnabled(!on && prdwise->isChecked());
  });
  printAndExit(this, box, cmdview, cmdexit, [this] { view(); }, [this] { leave(); }, "cmdview", "&View");
  cmdexit->setText("E&xit");
  date->Date1->setFocus();
}

// At most one of make and model is filled, with make tested first; with neither box ticked both
// keep their default.
pr::SerialAnalysisOptions anaprdesn::options() {
  pr::SerialAnalysisOptions o;
  o.from = date->from().stored();
  o.to = date->to().stored();
  o.branch = menuBranch(shell_.session);
  o.side = pr::analysisSide(callfrom);
  if (makewise->isChecked())
    o.make = anacmpdisp->seleval();
  else if (prdwise->isChecked())
    o.model = anaprddisp->seleval();
  return o;
}

// A refused period returns before the options are read, so no analysis runs.
bool anaprdesn::view() {
  if (!periodOk(shell_.session, date)) return false;
  return shown(shell_.session, pr::productSerialAnalysis(shell_.session, xmlobj_, options()).outcome, xmlobj_);
}

// ---- the multiple analysis

anamulti::anamulti(Shell& shell)
    : callfrom(analysisHandOver(shell.session).callfrm21),
      shell_(shell),
      ctx_(shell.session, shell.company, "ANAMULTI.SCX"),
      xmlobj_(shell.session, shell.company) {
  ctx_.attach(this);
  const bool sales = pr::analysisSide(callfrom) == pr::Side::Sales;
  const QString title = QString("Multiple Analysis For ") + (sales ? "Sales" : "Purchase");
  QVBoxLayout* box = analysisFrame(this, "anamulti", title, lblheading);
  auto* g = new QGridLayout;
  date = analysisDates(this);
  g->addWidget(date, 0, 0, 1, 2, Qt::AlignHCenter);
  // Row 0 holds the period, so the four choices take rows 1 to 4, the serial box row 5 and the
  // date order box row 6.
  int line = 1;
  // A tick box and its multiple-choice list of a master by name, with the
  // list's own ticks.
  auto choice = [&](QCheckBox*& box, const char* boxName, const char* caption, controls::dropdownlst*& list,
                    const char* listName, const char* alias, std::vector<engine::Field> fields, int cols,
                    const char* widths) {
    // Inside this lambda `box` is the tick box parameter, hiding the layout of the same name
    // outside. It and `list` are references to the members, so these assignments are what fill
    // them.
    box = tick(this, boxName, caption);
    g->addWidget(box, line, 0);
    list = analysisMasterList(this, listName, alias, std::move(fields), {}, cols, widths);
    list->multisele = true;
    // The ticks are kept under the same alias the list is built on, whose fields therefore need
    // the one-character `tik` column that every call below passes.
    list->tikfile = alias;
    g->addWidget(list, line++, 1);
  };
  // The widths string has one entry per displayed column: 2 columns go with "300,30", for name and
  // tick. The code comes last in the field list, beyond that count. A new column needs the count,
  // the widths and the field order changed together.
  choice(prdwise, "prdwise", "Model Wise", anaprddisp, "anaprddisp", "prd",
         {{"name", 'C', 40, 0}, {"tik", 'C', 1, 0}, {"code", 'C', 6, 0}}, 2, "300,30");
  choice(makewise, "makewise", "Make Wise", anacmpdisp, "anacmpdisp", "cmp",
         {{"name", 'C', 30, 0}, {"tik", 'C', 1, 0}, {"code", 'C', 3, 0}}, 2, "300,30");
  choice(maswise, "maswise", "Party Wise", anamasdisp, "anamasdisp", "mas",
         {{"name", 'C', 40, 0}, {"tik", 'C', 1, 0}, {"add1", 'C', 30, 0}, {"code", 'C', 6, 0}}, 3, "250,30,150");
  choice(agtwise, "agtwise", "Sales Man/Agent Wise", anaagtdisp, "anaagtdisp", "agt",
         {{"name", 'C', 30, 0}, {"tik", 'C', 1, 0}, {"code", 'C', 6, 0}}, 2, "300,30");
  // The three party columns add up to 250 + 30 + 150 = 430, so 460 leaves room for them and a
  // little over.
  anamasdisp->setMinimumWidth(460);
  Esnwise = tick(this, "Esnwise", serialWordText(shell.company) + " Wise");
  g->addWidget(Esnwise, line++, 1);
  datewise = tick(this, "datewise", "Date Wise Order");
  g->addWidget(datewise, line++, 1);
  box->addLayout(g);
  box->setAlignment(g, Qt::AlignHCenter);
  loadAnalysisLists({anaprddisp, anacmpdisp, anamasdisp, anaagtdisp});
  enabledBy(prdwise, anaprddisp);
  enabledBy(makewise, anacmpdisp);
  enabledBy(maswise, anamasdisp);
  enabledBy(agtwise, anaagtdisp);
  printAndExit(this, box, cmdview, cmdexit, [this] { view(); }, [this] { leave(); }, "cmdview", "&View");
  cmdexit->setText("E&xit");
  date->Date1->setFocus();
}

pr::MultipleAnalysisOptions anamulti::options() {
  pr::MultipleAnalysisOptions o;
  o.from = date->from().stored();
  o.to = date->to().stored();
  o.branch = menuBranch(shell_.session);
  o.side = pr::analysisSide(callfrom);
  // An unticked box gives nullopt, while a ticked one gives a list even if no row in it was
  // chosen, so the analysis can tell "not asked for" from "asked for, with these codes". Ticks
  // left in a list whose box is now unticked are not passed on.
  auto codes = [](QCheckBox* box, controls::dropdownlst* list) -> std::optional<std::vector<std::string>> {
    if (!box->isChecked()) return std::nullopt;
    return list->tickedCodes();
  };
  o.models = codes(prdwise, anaprddisp);
  o.makes = codes(makewise, anacmpdisp);
  o.parties = codes(maswise, anamasdisp);
  o.agents = codes(agtwise, anaagtdisp);
  o.serials = Esnwise->isChecked();
  o.dateWise = datewise->isChecked();
  return o;
}

bool anamulti::view() {
  if (!periodOk(shell_.session, date)) return false;
  return shown(shell_.session, pr::multipleAnalysis(shell_.session, xmlobj_, options()).outcome, xmlobj_);
}

// The screen lives on the stack and is gone when this returns, taking its choices with it; every
// opening starts from today's date and reads the menu's mode again.
void openanaprdesn(Shell& shell) {
  anaprdesn screen(shell);
  masters::runModal(shell.session, screen);
}

void openanamulti(Shell& shell) {
  anamulti screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::invr
