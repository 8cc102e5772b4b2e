/*
 * Builds the annexure dialog and keeps three things in step: the mode with its code, the accounts
 * last read into `shown_`, and the widgets drawn from them. A change of schedule, group or mode
 * goes through readList, which replaces `shown_` and redraws the list, the totals and the account
 * box. List rows and `shown_.accounts` share one order, so a row number is an index into the
 * vector, while the account box is matched by code. Opening an account runs its ledger modally and
 * then reads the list anew. Printing works from `shown_` as it stands.
 */
#include "forms/accr/annex.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "controls/lst.h"
#include "data/company_globals.h"
#include "forms/accr/lgr_anex.h"
#include "forms/masters/master_list.h"
#include "programs/accounts/money.h"
#include "programs/accounts/trialbld.h"

namespace orv::forms::accr {

namespace pa = programs::accounts;
using engine::Field;
using engine::Value;

namespace {

// The caller owns the cursor, which is handed over on its first record. No choices give an empty
// cursor with the same two fields.
std::unique_ptr<engine::Cursor> choices(const std::vector<pa::AnnexureChoice>& rows, const char* alias) {
  auto out = std::make_unique<engine::Cursor>(std::vector<Field>{{"name", 'C', 40, 0}, {"code", 'C', 3, 0}}, alias);
  for (const pa::AnnexureChoice& c : rows) out->appendRecord({{"name", Value(c.name)}, {"code", Value(c.code)}});
  out->goTop();
  return out;
}

controls::txt* readOnly(QWidget* parent, const QString& name) {
  auto* t = new controls::txt(parent, name);
  t->setReadOnly(true);
  t->setFocusPolicy(Qt::NoFocus);
  t->setAlignment(Qt::AlignRight);
  return t;
}

}  // namespace

// The order matters: widgets first, then the starting codes, then the change handlers, and
// readList last, since it needs the lists, the total boxes and the codes.
annex::annex(Shell& shell, const std::string& schedule, const std::string& group)
    : shell_(shell), ctx_(shell.session, shell.company, "ANNEX.SCX"), xmlobj_(shell.session, shell.company) {
  setObjectName("annex");
  ctx_.attach(this);
  setWindowTitle("ANNEXURE");
  setModal(true);
  auto* box = new QVBoxLayout(this);
  auto* top = new QGridLayout;
  top->addWidget(new controls::lbl(this, "lblschedule", "Schedule (Balance Only)"), 0, 0);
  cmbschedule = new controls::dropdownlst(this, "cmbschedule");
  cmbschedule->source = [](Session& s) { return choices(pa::annexureSchedules(s), "anxsch"); };
  cmbschedule->ialias = "canxsch";
  cmbschedule->colwidth = "300";
  cmbschedule->setMinimumWidth(320);
  cmbschedule->setSourcetype(3);
  top->addWidget(cmbschedule, 0, 1);
  chkschedule = new QCheckBox(this);
  chkschedule->setObjectName("chkschedule");
  top->addWidget(chkschedule, 0, 2);
  top->addWidget(new controls::lbl(this, "lblgroup", "A/c Group "), 1, 0);
  cmbgroup = new controls::dropdownlst(this, "cmbgroup");
  cmbgroup->source = [](Session& s) { return choices(pa::annexureGroups(s), "anxgrp"); };
  cmbgroup->ialias = "canxgrp";
  cmbgroup->colwidth = "300";
  cmbgroup->setMinimumWidth(320);
  cmbgroup->setSourcetype(3);
  top->addWidget(cmbgroup, 1, 1);
  chkgroup = new QCheckBox(this);
  chkgroup->setObjectName("chkgroup");
  top->addWidget(chkgroup, 1, 2);
  top->addWidget(new controls::lbl(this, "lblaccount", "Account"), 2, 0);
  cmbaccount = new controls::dropdownlst(this, "cmbaccount");
  // This source reads `shown_` and not the session, so the box offers just the accounts of the
  // list and has to be refreshed whenever `shown_` changes.
  cmbaccount->source = [this](Session&) {
    auto out = std::make_unique<engine::Cursor>(
        std::vector<Field>{{"name", 'C', 30, 0}, {"add1", 'C', 30, 0}, {"city", 'C', 20, 0}, {"code", 'C', 6, 0}},
        "anxaccounts");
    // Pointers are sorted and not the accounts themselves, because list rows index
    // `shown_.accounts`. With C, A, B in `shown_` the box offers A, B, C, while row 0 of the list
    // stays C. Equal names keep their order.
    std::vector<const pa::AnnexureAccount*> rows;
    for (const pa::AnnexureAccount& a : shown_.accounts) rows.push_back(&a);
    std::stable_sort(rows.begin(), rows.end(), [](const auto* a, const auto* b) { return a->name < b->name; });
    for (const pa::AnnexureAccount* a : rows)
      out->appendRecord({{"name", Value(a->name)}, {"add1", Value(a->add1)}, {"city", Value(a->city)},
                         {"code", Value(a->code)}});
    out->goTop();
    return out;
  };
  cmbaccount->ialias = "canxaccount";
  cmbaccount->cols = 3;
  cmbaccount->colwidth = "250,200,150";
  cmbaccount->invokemaster = true;
  cmbaccount->invokealias = "acc";
  cmbaccount->setMinimumWidth(420);
  top->addWidget(cmbaccount, 2, 1, 1, 2);
  top->setColumnStretch(3, 1);
  box->addLayout(top);

  lstannex = new controls::clist(this, "lstannex");
  lstannex->title = "ANNEXURE";
  lstannex->setColnos(4);
  lstannex->setColwdth("300,200,120,120");
  lstannex->setColhdng("Account,City,Dr.Balance,Cr.Balance");
  lstannex->setMinimumHeight(280);
  box->addWidget(lstannex, 1);
  lstannex->list1->installEventFilter(this);
  lstannex->InteractiveChange = [this] { rowChanged(); };
  connect(lstannex->list1, &QTreeWidget::itemDoubleClicked, this, [this] { openAccount(); });

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(new controls::lbl(this, "lbltotals", "Totals:"));
  txtdr = readOnly(this, "txtdr");
  txtcr = readOnly(this, "txtcr");
  bottom->addWidget(txtdr);
  bottom->addWidget(txtcr);
  bottom->addStretch();
  cmdprint = new controls::btn(this, "cmdprint", "&Print");
  bottom->addWidget(cmdprint);
  bottom->addWidget(new controls::lbl(this, "lbllines", "No. Lines Exported"));
  txtlines = readOnly(this, "txtlines");
  txtlines->setMaximumWidth(90);
  bottom->addWidget(txtlines);
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  bottom->addWidget(cmdexit);
  box->addLayout(bottom);

  // The handed codes, else the list's last choice, else its first row.
  cmbschedule->setSelevalNew(schedule);
  cmbgroup->setSelevalNew(group);
  // Read back from the boxes and not from the arguments, because a blank or unknown argument ends
  // as another choice there.
  schedule_ = cmbschedule->seleval();
  group_ = cmbgroup->seleval();
  // The date of the figures the lists show: a rebuild after a ledger keeps them as on it.
  asOn_ = pa::statementDate(shell.session);
  chkschedule->setChecked(true);
  chkgroup->setChecked(false);

  // Each box stores its code even while the other mode is in force; readList picks the code of the
  // present mode, so the stored choice takes effect once its mode is turned on.
  cmbschedule->interchange = [this] {
    schedule_ = cmbschedule->seleval();
    readList();
  };
  cmbgroup->interchange = [this] {
    group_ = cmbgroup->seleval();
    readList();
  };
  // `clicked` comes from the user and not from setChecked, so setBySchedule can set both boxes
  // without being called again. Clearing a box turns on the other mode: unticking the schedule box
  // passes false, which means by group.
  connect(chkschedule, &QCheckBox::clicked, this, [this](bool on) { setBySchedule(on); });
  connect(chkgroup, &QCheckBox::clicked, this, [this](bool on) { setBySchedule(!on); });
  cmbaccount->interchange = [this] {
    const std::string code = cmbaccount->seleval();
    for (std::size_t i = 0; i < shown_.accounts.size(); ++i)
      if (shown_.accounts[i].code == code) lstannex->list1->setCurrentRowIndex(static_cast<int>(i));
  };
  connect(cmdprint, &QPushButton::clicked, this, [this] { print(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { accept(); });
  readList();
  setWindowState(Qt::WindowMaximized);
}

// Keeps the two check boxes opposite to each other and in agreement with `bySchedule_`.
void annex::setBySchedule(bool on) {
  bySchedule_ = on;
  chkschedule->setChecked(on);
  chkgroup->setChecked(!on);
  readList();
}

void annex::readList() {
  shown_ = pa::annexure(shell_.session, bySchedule_ ? pa::AnnexureMode::BySchedule : pa::AnnexureMode::ByGroup,
                        bySchedule_ ? schedule_ : group_);
  engine::Cursor rows({{"name", 'C', 30, 0}, {"city", 'C', 20, 0}, {"dr", 'C', 17, 0}, {"cr", 'C', 17, 0}}, "anxview");
  // An account fills one amount column and leaves the other blank: a debit balance of 1500.00 puts
  // its text under `dr` and an empty string under `cr`.
  for (const pa::AnnexureAccount& a : shown_.accounts)
    rows.appendRecord({{"name", Value(a.name)}, {"city", Value(a.city)},
                       {"dr", Value(a.balance.debit() ? pa::amountText(a.balance) : std::string())},
                       {"cr", Value(a.balance.debit() ? std::string() : pa::amountText(a.balance))}});
  rows.goTop();
  lstannex->list1->setRows(rows);
  txtdr->setText(QString::fromStdString(pa::amountText(shown_.debits)));
  txtcr->setText(QString::fromStdString(pa::amountText(shown_.credits)));
  // Comes after `shown_` is replaced, because the box's source copies from it, and before a row is
  // made current, so that a code set by rowChanged is among the new choices.
  cmbaccount->refresh();
  if (!shown_.accounts.empty()) lstannex->list1->setCurrentRowIndex(0);
}

// Carries the current row over to the account box. The range test covers a list without a current
// row.
void annex::rowChanged() {
  const int row = lstannex->list1->currentRowIndex();
  if (row >= 0 && row < static_cast<int>(shown_.accounts.size()))
    cmbaccount->setSeleval(shown_.accounts[static_cast<std::size_t>(row)].code);
}

void annex::openAccount() {
  const int row = lstannex->list1->currentRowIndex();
  if (row < 0 || row >= static_cast<int>(shown_.accounts.size())) return;
  // A copy and not a reference, since readList below replaces the accounts it would point into.
  const std::string code = shown_.accounts[static_cast<std::size_t>(row)].code;
  if (pa::isBookAccount(code)) {
    shell_.session.ui().message("Account Books Selected", "ORV:Error", MsgIcon::Stop);
    return;
  }
  {
    lgr_anex screen(shell_, code);
    masters::runModal(shell_.session, screen);
  }
  // Built again as on the date of the figures shown; without one (no build
  // has recorded a date) a blank date would build the openings alone.
  if (!pa::trim(asOn_).empty()) {
    shell_.company.date2 = asOn_;
    pa::trialbld(shell_.session, false, asOn_);
  }
  // readList makes the first row current; the loop then returns to the account by its code, as its
  // row may have moved. If the account is no longer listed, the first row stays current.
  readList();
  for (std::size_t i = 0; i < shown_.accounts.size(); ++i)
    if (shown_.accounts[i].code == code) lstannex->list1->setCurrentRowIndex(static_cast<int>(i));
}

void annex::print() {
  std::string subject;
  // The choices of the present mode are read again to turn the code into its name; a code not
  // among them leaves the subject empty.
  const auto list = bySchedule_ ? pa::annexureSchedules(shell_.session) : pa::annexureGroups(shell_.session);
  const std::string& code = bySchedule_ ? schedule_ : group_;
  for (const pa::AnnexureChoice& c : list)
    if (c.code == code) subject = c.name;
  const pa::AnnexurePrinted printed = pa::annexurePrint(shell_.session, xmlobj_, shown_, subject);
  // Without a workbook there is nothing to show, and the line count keeps its former text.
  if (!printed.workbook) return;
  // A `lastRow` of 41 is shown as 42.
  txtlines->setText(QString::number(printed.lastRow + 1));
  xmlobj_.xmlshow();
}

void annex::keyPressEvent(QKeyEvent* event) {
  // Escape ends the dialog with accept, as the Exit button does, where QDialog by itself would
  // reject.
  if (event->key() == Qt::Key_Escape) {
    accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// The list has the focus and gets its keys first, so they are caught here. Returning true ends the
// handling, which keeps Enter from going on to the list or to a default button.
bool annex::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lstannex->list1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_F5) {
      readList();
      return true;
    }
    if (key == Qt::Key_F3 || key == Qt::Key_Return || key == Qt::Key_Enter) {
      openAccount();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Takes its codes from the menu globals, which bpt::openSchedule also writes.
void openannex(Shell& shell) {
  annex screen(shell, shell.menu.asch21, shell.menu.grp21);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::accr
