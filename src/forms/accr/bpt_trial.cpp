/*
 * Runs the trial balance form: a date, a print style and a city option, with buttons to build,
 * view and print. refreshForm proposes the date from the one stored in the session, the year end
 * and today. build settles the date, passes it to the shared globals and the session, and only
 * then starts the build. view and print start no build themselves, so a changed date needs Build
 * first.
 */
#include "forms/accr/bpt_trial.h"

#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "forms/accr/bpt_trialview.h"
#include "forms/accr/fbclstkf.h"
#include "forms/masters/master_list.h"
#include "programs/accounts/trialbld.h"

namespace orv::forms::accr {

namespace pa = programs::accounts;
using engine::Value;

// The financial year boxes are filled once here and only inform. refreshForm comes after the
// widgets are made, since it writes to the date box.
bpt_trial::bpt_trial(Shell& shell)
    : shell_(shell), ctx_(shell.session, shell.company, "BPT_TRIAL.SCX"), xmlobj_(shell.session, shell.company) {
  setObjectName("bpt_trial");
  ctx_.attach(this);
  setWindowTitle("Trial Balance");
  setModal(true);
  // Without a frame there is no close button in a title bar; Exit or QDialog's own Escape ends the
  // form.
  setWindowFlag(Qt::FramelessWindowHint);
  auto* outer = new QVBoxLayout(this);
  pageframe = new QTabWidget(this);
  pageframe->setObjectName("pageframe1");
  auto* page = new QWidget(pageframe);
  page->setObjectName("page1");
  pageframe->addTab(page, "Print");
  outer->addWidget(pageframe);

  auto* box = new QVBoxLayout(page);
  auto* year = new QHBoxLayout;
  txtfrom = new controls::txt(page, "txtfrom", controls::txt::Kind::Date);
  txtfrom->setMaximumWidth(110);
  txtto = new controls::txt(page, "txtto", controls::txt::Kind::Date);
  txtto->setMaximumWidth(110);
  for (controls::txt* t : {txtfrom, txtto}) {
    t->setReadOnly(true);
    t->setFocusPolicy(Qt::NoFocus);
  }
  txtfrom->setValue(Value::date(shell.company.dtbegfyr));
  txtto->setValue(Value::date(shell.company.dtendfyr));
  year->addWidget(new controls::lbl(page, "lblfrom", "From"));
  year->addWidget(txtfrom);
  year->addWidget(new controls::lbl(page, "lblto", "To"));
  year->addWidget(txtto);
  year->addStretch();
  box->addLayout(year);
  auto* title = new controls::lbl(page, "lbltitle", "TRIAL BALANCE");
  title->setAlignment(Qt::AlignCenter);
  QFont f = title->font();
  f.setBold(true);
  f.setPointSize(f.pointSize() + 4);
  title->setFont(f);
  box->addWidget(title);

  auto* dateRow = new QHBoxLayout;
  txtdate = new controls::txt(page, "txtdate", controls::txt::Kind::Date);
  txtdate->setMaximumWidth(110);
  txtdate->datecheck = false;  // any date, also one outside the year
  dateRow->addWidget(new controls::lbl(page, "lbldate", "Trial Balance As on"));
  dateRow->addWidget(txtdate);
  cmdbuild = new controls::btn(page, "cmdbuild", "&Build");
  cmdview = new controls::btn(page, "cmdview", "&View");
  dateRow->addWidget(cmdbuild);
  dateRow->addWidget(cmdview);
  dateRow->addStretch();
  box->addLayout(dateRow);

  auto* styles = new QGroupBox("Print Style", page);
  styles->setObjectName("optstyle");
  auto* grid = new QGridLayout(styles);
  optstyle = new QButtonGroup(this);
  const char* captions[] = {"Name Wise", "Schedule Wise", "Double Column", "Double Column Schedule Wise"};
  // Ids run from 1 to 4 and the buttons stand two to a row: i = 2 gets id 3 and goes to row 1,
  // column 0.
  for (int i = 0; i < 4; ++i) {
    auto* option = new QRadioButton(captions[i], styles);
    option->setObjectName(QString("option%1").arg(i + 1));
    optstyle->addButton(option, i + 1);
    grid->addWidget(option, i / 2, i % 2);
  }
  // One style has to be checked from the start, because checkedId gives -1 for a group with none,
  // and style casts that number as it is. The exclusive group keeps one checked from then on.
  optstyle->button(2)->setChecked(true);
  box->addWidget(styles);
  chkcity = new QCheckBox("City Wise", page);
  chkcity->setObjectName("chkcity");
  box->addWidget(chkcity);

  auto* buttons = new QHBoxLayout;
  cmdprint = new controls::btn(page, "cmdprint", "&Print");
  cmdexit = new controls::btn(page, "cmdexit", "E&xit");
  buttons->addWidget(cmdprint);
  buttons->addWidget(cmdexit);
  buttons->addStretch();
  box->addLayout(buttons);
  box->addStretch();

  connect(cmdbuild, &QPushButton::clicked, this, [this] { build(); });
  connect(cmdview, &QPushButton::clicked, this, [this] { view(); });
  connect(cmdprint, &QPushButton::clicked, this, [this] { print(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  refreshForm();
  resize(760, 460);
  txtdate->setFocus();
}

void bpt_trial::refreshForm() {
  txtdate->setValue(Value::date(pa::trialStartDate(pa::trialBalanceDate(shell_.session), shell_.company.dtendfyr,
                                                   QDate::currentDate().toString("yyyyMMdd").toStdString())));
}

// Button ids and the values of TrialPrintStyle have to agree, as both this cast and setStyle pass
// the number straight through. A new style needs a button with its value as id.
pa::TrialPrintStyle bpt_trial::style() const { return static_cast<pa::TrialPrintStyle>(optstyle->checkedId()); }
void bpt_trial::setStyle(pa::TrialPrintStyle style) { optstyle->button(static_cast<int>(style))->setChecked(true); }

// Once the date is settled, the same text goes to `date2`, the session, `cdate2` and the build, so
// they cannot differ. Read the box only after the blank case is filled in.
void bpt_trial::build() {
  // A box left blank builds as on the date the form starts with.
  if (engine::trim(txtdate->value().asText()).empty())
    txtdate->setValue(Value::date(pa::trialStartDate("", shell_.company.dtendfyr,
                                                     QDate::currentDate().toString("yyyyMMdd").toStdString())));
  const std::string date = txtdate->value().asText();
  shell_.company.date2 = date;
  // The dates are compared as text, which works because they are written year first. The message
  // only informs: the build goes on after it with the early date.
  if (date < shell_.company.dtbegfyr)
    shell_.session.ui().message("TB Date Less then Starting Financial Yr Date! Only OP Bal. will be consider ",
                                "ORV:Report", MsgIcon::Information, MsgButtons::Ok);
  // Stored before the build starts; refreshForm asks the session for this date when the form is
  // opened again.
  pa::setTrialBalanceDate(shell_.session, date);
  shell_.company.cdate2 = Value(date);
  // Passes true and a closing stock window, where the rebuilds in annex and bpt pass false and no
  // window.
  pa::trialbld(shell_.session, true, date, closingStockWindow(shell_));
  shell_.session.ui().wait("Build Completed ....", 2);
}

// Runs the view modally, so control returns here only when it closes; the date and style on this
// form are left as they were.
void bpt_trial::view() {
  bpt_trialview screen(shell_);
  masters::runModal(shell_.session, screen);
}

// Hands over the style, the city option and the date as they stand in the form at this moment.
void bpt_trial::print() {
  pa::trialBalancePrint(shell_.session, xmlobj_, style(), chkcity->isChecked(), txtdate->value().asText());
  xmlobj_.xmlshow();
}

void openbpt_trial(Shell& shell) {
  bpt_trial screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::accr
