/*
 * Lists the accounts with their company and branch opening balances, shows totals and differences
 * below, and opens the editor that suits the selected account. readList is the centre: it fetches
 * the openings for the working branch, fills the list and codes_ in step, so that row i is
 * codes_[i], and takes the totals from the same result. openEntry calls it after an editor closes,
 * and deleteAll after a successful delete. The finder moves the list by code through select.
 */
#include "forms/acc/accopbal.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "forms/acc/accbillopdue.h"
#include "forms/acc/accopnetfed.h"
#include "forms/masters/master_list.h"
#include "programs/accounts/openings.h"

namespace orv::forms::acc {

namespace pa = programs::accounts;
using engine::Field;
using engine::Value;

namespace {

// Twelve places with two decimals, without sign; blank for zero.
std::string column(const Amount& a) {
  if (a.isZero()) return "";
  const std::string t = a.magnitude().text();
  // Pads on the left so that the figures line up: "1250.50" has 7 characters and gets 5 blanks.
  // The size test comes first because 12 - t.size() is unsigned and would wrap round for a longer
  // text, which is returned whole.
  return t.size() >= 12 ? t : std::string(12 - t.size(), ' ') + t;
}

// Makes the finder's rows from the account settings, sorted by name, with the address line looked
// up in mas. The code field is the one named as the finder's codevalue, so select can look it up
// in codes_.
std::unique_ptr<engine::Cursor> finderCursor(Session& session) {
  auto out = std::make_unique<engine::Cursor>(
      std::vector<Field>{{"name", 'C', 30, 0}, {"add1", 'C', 30, 0}, {"city", 'C', 20, 0}, {"code", 'C', 6, 0}},
      "opmasfind");
  auto accounts = pa::accountSettings(session);
  std::stable_sort(accounts.begin(), accounts.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  engine::Table* mas = session.workspace().byAlias("mas");
  std::map<std::string, std::string> add1;
  // If mas is not open, the address column stays blank. The loop leaves the table's current record
  // at the end.
  if (mas != nullptr)
    for (mas->goTop(); !mas->eof(); mas->skip()) add1[mas->trimmed("code")] = mas->trimmed("add1");
  for (const auto& a : accounts)
    out->appendRecord({{"name", Value(a.name)}, {"add1", Value(add1[a.code])}, {"city", Value(a.city)},
                       {"code", Value(a.code)}});
  out->goTop();
  return out;
}

}  // namespace

accopbal::accopbal(Shell& shell) : shell_(shell), ctx_(shell.session, shell.company, "ACCOPBAL.SCX") {
  setObjectName("accopbal");
  ctx_.attach(this);
  setWindowTitle("ACCOUNT OPENING BALANCES");
  // A frameless window has no title bar, so the heading label below shows the title inside the
  // form.
  setWindowFlag(Qt::FramelessWindowHint, true);
  setModal(true);
  auto* box = new QVBoxLayout(this);

  auto* heading = new controls::lbl(this, "lblheading", "ACCOUNT OPENING BALANCES");
  box->addWidget(heading);

  auto* finder = new QHBoxLayout;
  finder->addWidget(new controls::lbl(this, "lblaccount", "Account"));
  cmbaccount = new controls::dropdownlst(this, "cmbaccount");
  cmbaccount->source = [](Session& s) { return finderCursor(s); };
  cmbaccount->ialias = "copmasfind";
  cmbaccount->iorder = "name";
  cmbaccount->codevalue = "code";
  cmbaccount->cols = 3;
  cmbaccount->colwidth = "250,200,150";
  cmbaccount->invokemaster = true;
  cmbaccount->invokealias = "acc";
  cmbaccount->setMinimumWidth(420);
  finder->addWidget(cmbaccount);
  finder->addStretch();
  box->addLayout(finder);

  lstopbal = new controls::clist(this, "lstopbal");
  lstopbal->title = "OPENING BALANCES";
  lstopbal->setColnos(7);
  lstopbal->setColwdth("270,140,110,110,110,110,80");
  lstopbal->setColhdng("Account,City,Dr.Balance,Cr.Balance,Branch Dr Bal,Branch Cr Bal,Bill To Bill");
  lstopbal->setMinimumHeight(300);
  lstopbal->InteractiveChange = [this] { rowChanged(); };
  lstopbal->list1->installEventFilter(this);
  box->addWidget(lstopbal, 1);

  // Makes a box for a computed figure. It is read-only and takes no focus, so neither Tab nor a
  // click lands on it.
  auto figure = [this](const char* name) {
    auto* t = new controls::txt(this, name);
    t->setReadOnly(true);
    t->setFocusPolicy(Qt::NoFocus);
    t->setAlignment(Qt::AlignRight);
    t->setFixedWidth(110);
    return t;
  };
  auto* totals = new QHBoxLayout;
  totals->addWidget(new controls::lbl(this, "lbltotals", "Totals:"));
  txtdr = figure("txtdr");
  txtcr = figure("txtcr");
  txtbdr = figure("txtbdr");
  txtbcr = figure("txtbcr");
  for (controls::txt* t : {txtdr, txtcr, txtbdr, txtbcr}) totals->addWidget(t);
  totals->addStretch();
  box->addLayout(totals);

  auto* diff = new QHBoxLayout;
  lbldiff = new controls::lbl(this, "lbldiff", "Diff. in Op.Balance");
  diff->addWidget(lbldiff);
  txtdiffdr = figure("txtdiffdr");
  txtdiffcr = figure("txtdiffcr");
  txtbdiffdr = figure("txtbdiffdr");
  txtbdiffcr = figure("txtbdiffcr");
  for (controls::txt* t : {txtdiffdr, txtdiffcr, txtbdiffdr, txtbdiffcr}) diff->addWidget(t);
  diff->addStretch();
  cmddelall = new controls::btn(this, "cmddelall", "&Delete All Opening Balance");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  diff->addWidget(cmddelall);
  diff->addWidget(cmdexit);
  box->addLayout(diff);

  connect(cmddelall, &QPushButton::clicked, this, [this] { deleteAll(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { accept(); });
  // select's answer is ignored: an account missing from the list leaves the current row as it is.
  cmbaccount->interchange = [this] { select(cmbaccount->seleval()); };
  cmbaccount->setSourcetype(3);
  setTabOrder(cmbaccount, lstopbal->list1);
  setTabOrder(lstopbal->list1, cmddelall);
  setTabOrder(cmddelall, cmdexit);

  // Every account gets its row for this branch before the list shows.
  (void)pa::ensureBranchRows(shell.session, shell.session.globals().branchcode);
  readList();
  setWindowState(Qt::WindowMaximized);
}

void accopbal::readList() {
  // Taken before codes_ is cleared, since selectedCode reads it.
  const std::string keep = selectedCode();
  const pa::OpeningList list = pa::openingList(shell_.session, shell_.session.globals().branchcode);
  engine::Cursor rows({{"name", 'C', 31, 0}, {"city", 'C', 20, 0}, {"dr", 'C', 12, 0}, {"cr", 'C', 12, 0},
                       {"bdr", 'C', 12, 0}, {"bcr", 'C', 12, 0}, {"out", 'C', 3, 0}},
                      "opballst");
  codes_.clear();
  codes_.reserve(list.rows.size());
  for (const pa::OpeningRow& r : list.rows) {
    // The zero only makes b usable when the account has no branch opening; the branch columns test
    // r.branch as well and stay blank then.
    const Amount b = r.branch.value_or(Amount());
    // Each balance goes into one column of its pair, chosen by debit(), and column drops the sign.
    // A company credit of 500.00 leaves dr empty and puts 500.00 in cr. A zero is blank on both
    // sides, whichever way debit() answers.
    rows.appendRecord({{"name", Value(r.name)},
                       {"city", Value(r.city)},
                       {"dr", Value(r.company.debit() ? column(r.company) : std::string())},
                       {"cr", Value(r.company.debit() ? std::string() : column(r.company))},
                       {"bdr", Value(r.branch && b.debit() ? column(b) : std::string())},
                       {"bcr", Value(r.branch && !b.debit() ? column(b) : std::string())},
                       {"out", Value(pa::yesNo(r.billWise))}});
    codes_.push_back(r.code);
  }
  rows.goTop();
  // codes_ is complete before the rows are shown, so a row change from here on looks up the new
  // codes.
  lstopbal->list1->setRows(rows);
  txtdr->setText(QString::fromStdString(list.debit.text()));
  txtcr->setText(QString::fromStdString(list.credit.text()));
  txtbdr->setText(QString::fromStdString(list.branchDebit.text()));
  txtbcr->setText(QString::fromStdString(list.branchCredit.text()));
  const pa::OpeningDifference company = pa::openingDifference(list.debit, list.credit);
  const pa::OpeningDifference branch = pa::openingDifference(list.branchDebit, list.branchCredit);
  // One difference, in the company or the branch figures, is enough to show the whole line. Zero
  // amounts in it come out blank through column.
  const bool shown = company.shown || branch.shown;
  for (QWidget* w : std::initializer_list<QWidget*>{lbldiff, txtdiffdr, txtdiffcr, txtbdiffdr, txtbdiffcr})
    w->setVisible(shown);
  txtdiffdr->setText(QString::fromStdString(column(company.debitField)));
  txtdiffcr->setText(QString::fromStdString(column(company.creditField)));
  txtbdiffdr->setText(QString::fromStdString(column(branch.debitField)));
  txtbdiffcr->setText(QString::fromStdString(column(branch.creditField)));
  // select returns false for an empty code, so the first read and a vanished account both end on
  // the first row. An empty list is left alone.
  if (!select(keep) && !codes_.empty()) lstopbal->list1->setCurrentRowIndex(0);
}

std::string accopbal::selectedCode() const {
  const int row = lstopbal->list1->currentRowIndex();
  return row >= 0 && row < rowCount() ? codes_[static_cast<std::size_t>(row)] : std::string();
}

// Tells whether the account is in the list as last read; an empty code never matches. When the
// account is already current, the row is not set again.
bool accopbal::select(const std::string& code) {
  if (code.empty()) return false;
  for (int i = 0; i < rowCount(); ++i)
    if (codes_[static_cast<std::size_t>(i)] == code) {
      if (lstopbal->list1->currentRowIndex() != i) lstopbal->list1->setCurrentRowIndex(i);
      return true;
    }
  return false;  // a list read before the account was added stays where it is
}

// The constructor makes the branch rows for the accounts known when the screen opens. This covers
// an account that came into the list with a later read, as soon as it is selected.
void accopbal::rowChanged() {
  const std::string code = selectedCode();
  if (!code.empty()) (void)pa::ensureBranchRow(shell_.session, code, shell_.session.globals().branchcode);
}

void accopbal::openEntry() {
  const std::string code = selectedCode();
  // A copy taken before the editor runs, so closeOpeningBills works on the branch that was current
  // when the entry was opened.
  const std::string branch = shell_.session.globals().branchcode;
  // The kind of account decides the screen. The first two kinds return at once, without an editor
  // and without reading the list again.
  switch (pa::openingEntryFor(shell_.session, code)) {
    case pa::OpeningEntry::None:
    case pa::OpeningEntry::BookAccount: return;
    case pa::OpeningEntry::Bills: {
      // closeOpeningBills runs after this screen however it was left, and before readList, so the
      // list shows the state it leaves behind.
      accbillopdue bills(shell_, code);
      masters::runModal(shell_.session, bills);
      (void)pa::closeOpeningBills(shell_.session, code, branch);
      break;
    }
    case pa::OpeningEntry::NetBalance: {
      accopnetfed net(shell_, code);
      masters::runModal(shell_.session, net);
      break;
    }
  }
  // Done even if the editor was left without saving; the same account is selected again by its
  // code.
  readList();
  lstopbal->list1->setFocus();
}

void accopbal::deleteAll() {
  // When nothing was deleted, the list, the totals and the current row stay as they are.
  if (pa::deleteAllOpenings(shell_.session)) readList();
}

// F6 is not taken by eventFilter, so with the focus in the list it arrives here only if the list
// passes it on.
void accopbal::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_F3: openEntry(); return;
    case Qt::Key_F6: cmbaccount->setFocus(); return;
    case Qt::Key_Escape: accept(); return;
    default: break;
  }
  QDialog::keyPressEvent(event);
}

// Acts before the list handles the key. Returning true stops the event there, which keeps F3 from
// reaching keyPressEvent and opening a second editor.
bool accopbal::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lstopbal->list1 && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F5) {
      readList();
      return true;
    }
    if (key->key() == Qt::Key_F3) {
      openEntry();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// The screen is a local object and ends with this call; changes were already written while it was
// open.
void openaccopbal(Shell& shell) {
  accopbal screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::acc
