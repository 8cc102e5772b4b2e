/*
 * Shows one final statement as two lists of schedules with their result lines and totals.
 * refreshScreen is the centre: it reads the stored figures into `shown_`, takes their date into
 * `asOn_` and fills the widgets from both. rebuild has the trial balance built for the date in the
 * box and then refreshes. openSchedule hands the chosen schedule to the annexure through the menu
 * globals and rebuilds for `asOn_` once that closes. The shared `company.date2` is set again on
 * each of these paths, so it follows the figures on the screen.
 */
#include "forms/accr/bpt.h"
#include "forms/accr/ledger_panel.h"

#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "controls/lst.h"
#include "data/company_globals.h"
#include "forms/accr/annex.h"
#include "forms/masters/master_list.h"
#include "programs/accounts/tbal_print.h"
#include "programs/accounts/trialbld.h"

namespace orv::forms::accr {

namespace pa = programs::accounts;
using engine::Value;

namespace {

// "9999999999.99": the amount with two decimals.
QString maskText(Amount a) { return QString::fromStdString(a.text()); }

}  // namespace

// The statement is fixed for the life of the screen. refreshScreen runs only after the widgets and
// connections exist, because it writes to both lists, the result and total boxes, the date and the
// paper choice.
bpt::bpt(Shell& shell, pa::FinalStatement statement)
    : shell_(shell),
      ctx_(shell.session, shell.company, "BPT.SCX"),
      xmlobj_(shell.session, shell.company),
      statement_(statement) {
  setObjectName("bpt");
  ctx_.attach(this);
  setWindowTitle(QString::fromStdString(pa::headingWord(statement)));
  setModal(true);
  auto* box = new QVBoxLayout(this);
  txtheading = readOnlyBox(this, "txtheading");
  txtheading->setAlignment(Qt::AlignCenter);
  QFont f = txtheading->font();
  f.setBold(true);
  txtheading->setFont(f);
  box->addWidget(txtheading);

  auto* sides = new QGridLayout;
  // Both sides share this set-up, so their columns and key handling stay alike. The event filter
  // is what brings F3, F5 and Enter of either list to this dialog.
  auto makeList = [&](const QString& name) {
    auto* list = new controls::clist(this, name);
    list->title = "Double Click on Schedule";
    list->setColnos(3);
    list->setColwdth("250,50,120");
    list->setColhdng("Partcular,Annex,Amount");
    list->setMinimumHeight(300);
    list->list1->installEventFilter(this);
    return list;
  };
  lstleft = makeList("lstleft");
  lstright = makeList("lstright");
  connect(lstleft->list1, &QTreeWidget::itemDoubleClicked, this, [this] { openSchedule(true); });
  connect(lstright->list1, &QTreeWidget::itemDoubleClicked, this, [this] { openSchedule(false); });
  sides->addWidget(lstleft, 0, 0, 1, 2);
  sides->addWidget(lstright, 0, 2, 1, 2);
  lblgrossl = new controls::lbl(this, "lblgrossl", "");
  txtgrossl = readOnlyBox(this, "txtgrossl");
  lblgrossr = new controls::lbl(this, "lblgrossr", "");
  txtgrossr = readOnlyBox(this, "txtgrossr");
  lblresultl = new controls::lbl(this, "lblresultl", "");
  txtresultl = readOnlyBox(this, "txtresultl");
  lblresultr = new controls::lbl(this, "lblresultr", "");
  txtresultr = readOnlyBox(this, "txtresultr");
  txtltotal = readOnlyBox(this, "txtltotal");
  txtrtotal = readOnlyBox(this, "txtrtotal");
  for (controls::txt* t : {txtgrossl, txtgrossr, txtresultl, txtresultr, txtltotal, txtrtotal}) {
    t->setAlignment(Qt::AlignRight);
    t->setMaximumWidth(160);
  }
  sides->addWidget(lblgrossl, 1, 0);
  sides->addWidget(txtgrossl, 1, 1);
  sides->addWidget(lblgrossr, 1, 2);
  sides->addWidget(txtgrossr, 1, 3);
  sides->addWidget(lblresultl, 2, 0);
  sides->addWidget(txtresultl, 2, 1);
  sides->addWidget(lblresultr, 2, 2);
  sides->addWidget(txtresultr, 2, 3);
  sides->addWidget(new controls::lbl(this, "lblltotal", "Total"), 3, 0);
  sides->addWidget(txtltotal, 3, 1);
  sides->addWidget(new controls::lbl(this, "lblrtotal", "Total"), 3, 2);
  sides->addWidget(txtrtotal, 3, 3);
  box->addLayout(sides, 1);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(new controls::lbl(this, "lbldate", "As On"));
  txtdate = new controls::txt(this, "txtdate", controls::txt::Kind::Date);
  txtdate->setMaximumWidth(110);
  txtdate->datecheck = false;  // any date, also one outside the year
  bottom->addWidget(txtdate);
  cmdrebuild = new controls::btn(this, "cmdrebuild", "&Rebuild Trial Balance");
  bottom->addWidget(cmdrebuild);
  auto* paper = new QGroupBox(this);
  paper->setObjectName("optpaper");
  auto* paperRow = new QHBoxLayout(paper);
  optpaper = new QButtonGroup(this);
  const char* captions[] = {"Landscap", "Portrait"};
  // Button ids start at 1, so i = 0 becomes id 1, Landscap. refreshScreen and print rely on that
  // number.
  for (int i = 0; i < 2; ++i) {
    auto* option = new QRadioButton(captions[i], paper);
    option->setObjectName(QString("option%1").arg(i + 1));
    optpaper->addButton(option, i + 1);
    paperRow->addWidget(option);
  }
  bottom->addWidget(paper);
  cmdprint = new controls::btn(this, "cmdprint", "&Print");
  bottom->addWidget(cmdprint);
  bottom->addStretch();
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  bottom->addWidget(cmdexit);
  box->addLayout(bottom);

  connect(cmdrebuild, &QPushButton::clicked, this, [this] { rebuild(); });
  connect(cmdprint, &QPushButton::clicked, this, [this] { print(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { accept(); });
  refreshScreen();
  setWindowState(Qt::WindowMaximized);
  lstleft->list1->setFocus();
}

// Rows follow the order of `side`, so openSchedule can use the row number as an index into the
// same vector.
void bpt::fillSide(controls::clist* list, const std::vector<pa::FinalSchedule>& side) {
  engine::Cursor rows({{"name", 'C', 40, 0}, {"anex", 'C', 1, 0}, {"amount", 'C', 15, 0}}, "bptside");
  for (const pa::FinalSchedule& s : side) {
    std::string amount = s.amount.text();
    // Leading spaces line the amounts up on the right of the 15-character column: "1234.50" has 7
    // characters and gets 8 spaces. The test comes first because the subtraction is unsigned and
    // would wrap round for a longer text.
    if (amount.size() < 15) amount.insert(0, 15 - amount.size(), ' ');
    rows.appendRecord({{"name", Value(s.name)}, {"anex", Value(s.anex)}, {"amount", Value(amount)}});
  }
  rows.goTop();
  list->list1->setRows(rows);
  if (!side.empty()) list->list1->setCurrentRowIndex(0);
}

void bpt::refreshScreen() {
  // The paper choice goes back to Landscap on each refresh, also after F5 and after a rebuild.
  optpaper->button(1)->setChecked(true);
  shown_ = pa::finalAccounts(shell_.session, statement_);
  asOn_ = shown_.asOn;
  // Other screens share this date, so it is brought into line with the figures just read, even
  // when that date is blank.
  shell_.company.date2 = asOn_;
  // Before any build the date box proposes the date the trial balance form
  // starts with, so "Rebuild Trial Balance" builds the figures to show.
  txtdate->setValue(Value::date(
      !engine::trim(asOn_).empty()
          ? asOn_
          : pa::trialStartDate("", shell_.company.dtendfyr, QDate::currentDate().toString("yyyyMMdd").toStdString())));
  txtheading->setText(QString::fromStdString(pa::statementHeading(statement_, asOn_)));
  fillSide(lstleft, shown_.left);
  fillSide(lstright, shown_.right);
  // A result stands on one side only, and `r.left` says which. With `r.left` true the left label
  // and box are shown and filled and the right pair is hidden; an empty label hides all four.
  auto pair = [](const pa::FinalResult& r, controls::lbl* ll, controls::txt* tl, controls::lbl* lr,
                 controls::txt* tr) {
    const bool any = !r.label.empty();
    ll->setVisible(any && r.left);
    tl->setVisible(any && r.left);
    lr->setVisible(any && !r.left);
    tr->setVisible(any && !r.left);
    (r.left ? ll : lr)->setText(QString::fromStdString(r.label));
    (r.left ? tl : tr)->setText(maskText(r.amount));
  };
  pair(shown_.gross, lblgrossl, txtgrossl, lblgrossr, txtgrossr);
  pair(shown_.result, lblresultl, txtresultl, lblresultr, txtresultr);
  // One total serves both sides; it is not added up from the rows here.
  txtltotal->setText(maskText(shown_.total));
  txtrtotal->setText(maskText(shown_.total));
}

// Refuses a blank date before anything is changed, so the figures, the shared date and the screen
// stay as they were. Otherwise the build has to finish before refreshScreen reads its results.
void bpt::rebuild() {
  const std::string date = txtdate->value().asText();
  if (engine::trim(date).empty()) {
    // An empty or impossible date builds nothing.
    shell_.session.ui().message("Invalid Date", "ORV:Error", MsgIcon::Stop);
    txtdate->setFocus();
    return;
  }
  shell_.company.date2 = date;
  pa::trialbld(shell_.session, false, date);
  refreshScreen();
}

// Opens the annexure for the current row of the given side, and does nothing when the list has no
// current row.
void bpt::openSchedule(bool left) {
  controls::clist* list = left ? lstleft : lstright;
  const auto& side = left ? shown_.left : shown_.right;
  const int row = list->list1->currentRowIndex();
  if (row < 0 || row >= static_cast<int>(side.size())) return;
  // The menu globals carry the choice: the schedule is set and the group cleared, so a group left
  // from earlier use does not remain beside it.
  shell_.menu.asch21 = side[static_cast<std::size_t>(row)].code;
  shell_.menu.grp21.clear();
  shell_.company.date2 = asOn_;
  {
    // The inner block destroys the annexure screen before the rebuild below starts.
    annex screen(shell_, shell_.menu.asch21, "");
    masters::runModal(shell_.session, screen);
  }
  // As on the date of the figures shown, which the annexure kept.
  txtdate->setValue(Value::date(asOn_));
  // Takes its date from the box, which was just set back to `asOn_`; a date typed there but not
  // yet built is dropped.
  rebuild();
}

void bpt::print() {
  // Clears the name left in the export object, which lives as long as the screen and is used again
  // for each print.
  xmlobj_.state().xmlName.clear();
  // The statement is printed from `shown_`, as on the screen, while the trial accounts are read at
  // this moment. The last argument is true for id 1, Landscap.
  pa::finalAccountsPrint(xmlobj_, shown_, pa::trialAccounts(shell_.session), optpaper->checkedId() == 1);
  xmlobj_.xmlshow();
}

// Escape closes through accept, the same way as the Exit button.
void bpt::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool bpt::eventFilter(QObject* watched, QEvent* event) {
  // Tells the two lists apart: true means the left one, and the next test lets only the right one
  // through besides it. The flag then goes to openSchedule unchanged.
  const bool left = watched == lstleft->list1;
  if ((left || watched == lstright->list1) && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_F5) {
      refreshScreen();
      return true;
    }
    // Returning true keeps the key from being handled again by the list or by a default button of
    // the dialog.
    if (key == Qt::Key_F3 || key == Qt::Key_Return || key == Qt::Key_Enter) {
      openSchedule(left);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void openbpt(Shell& shell) {
  const auto statement = pa::statementOfHeads(shell.menu.lsch1, shell.menu.rsch1);
  // Heads that match no statement open nothing, and the check has to precede the dereference
  // below.
  if (!statement) return;
  bpt screen(shell, *statement);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::accr
