/*
 * Lists the accounts with their rate, folio and bill-to-bill flag, and opens one of them for
 * editing. readList fills the list and codes_ in the same pass, so row i of the list is the
 * account codes_[i]; the picker, selectedCode and openAccount all rely on that match. The picker
 * only moves the list's current row, and changes are made in accintrfed, after which the list is
 * read again.
 */
#include "forms/acc/accintr.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "controls/lbl.h"
#include "forms/acc/accintrfed.h"
#include "forms/masters/master_list.h"
#include "programs/accounts/openings.h"

namespace orv::forms::acc {

namespace pa = programs::accounts;
using engine::Field;
using engine::Value;

namespace {

// `opmaslst`: the picker's accounts by name.
std::unique_ptr<engine::Cursor> pickerCursor(Session& session) {
  auto out = std::make_unique<engine::Cursor>(
      std::vector<Field>{{"name", 'C', 30, 0}, {"add1", 'C', 30, 0}, {"city", 'C', 20, 0}, {"code", 'C', 6, 0},
                         {"f_msch", 'C', 3, 0}, {"outvw", 'L', 1, 0}},
      "opmaslst");
  engine::Table* mas = session.workspace().byAlias("mas");
  // Gathers the address lines by code in one pass, so the table is not searched again for each
  // account.
  std::map<std::string, std::string> add1;
  // Without an open mas the addresses are simply blank. The walk moves the table's current record
  // and leaves it at the end.
  if (mas != nullptr)
    for (mas->goTop(); !mas->eof(); mas->skip()) add1[mas->trimmed("code")] = mas->trimmed("add1");
  auto accounts = pa::accountSettings(session);
  // A stable sort keeps accounts of the same name in the order accountSettings gave them.
  std::stable_sort(accounts.begin(), accounts.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  // add1[a.code] yields an empty string for an account that mas does not hold.
  for (const auto& a : accounts)
    out->appendRecord({{"name", Value(a.name)}, {"add1", Value(add1[a.code])}, {"city", Value(a.city)},
                       {"code", Value(a.code)}, {"f_msch", Value(a.f_msch)}, {"outvw", Value(a.outvw)}});
  out->goTop();
  return out;
}

}  // namespace

accintr::accintr(Shell& shell) : shell_(shell), ctx_(shell.session, shell.company, "ACCINTR.SCX") {
  setObjectName("accintr");
  ctx_.attach(this);
  setWindowTitle("INTEREST RATE/L.F.NO. & BILL TO BILL");
  // Exit and Escape both accept: this screen has no edits of its own to cancel.
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  setModal(true);
  auto* box = new QVBoxLayout(this);

  auto* picker = new QHBoxLayout;
  picker->addWidget(new controls::lbl(this, "lblaccount", "Account"));
  acmaslst = new controls::dropdownlst(this, "acmaslst");
  acmaslst->source = [](Session& s) { return pickerCursor(s); };
  acmaslst->ialias = "copmaslst";
  acmaslst->iorder = "name";
  acmaslst->codevalue = "code";
  acmaslst->cols = 3;
  acmaslst->colwidth = "250,200,150";
  acmaslst->invokemaster = true;
  acmaslst->invokealias = "acc";
  acmaslst->setMinimumWidth(420);
  picker->addWidget(acmaslst);
  picker->addStretch();
  box->addLayout(picker);

  outlst = new controls::clist(this, "outlst");
  outlst->title = "OPENING BALANCES";
  outlst->setColnos(5);
  outlst->setColwdth("300,200,120,120,120");
  outlst->setColhdng("Account,City,Int.Rate,Ledger Folio,Bill To Bill");
  outlst->setMinimumHeight(300);
  outlst->setMinimumWidth(880);  // the five columns
  outlst->list1->installEventFilter(this);
  box->addWidget(outlst, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  buttons->addWidget(cmdexit);
  box->addLayout(buttons);
  connect(cmdexit, &QPushButton::clicked, this, [this] { accept(); });
  // Moves the list to the picked account, and touches the row only if it differs from the current
  // one. A code that codes_ does not hold leaves the list where it is.
  acmaslst->interchange = [this] {
    const std::string code = acmaslst->seleval();
    for (int i = 0; i < rowCount(); ++i)
      if (codes_[static_cast<std::size_t>(i)] == code && outlst->list1->currentRowIndex() != i)
        outlst->list1->setCurrentRowIndex(i);
  };
  acmaslst->setSourcetype(3);
  setTabOrder(acmaslst, outlst->list1);
  setTabOrder(outlst->list1, cmdexit);
  readList();
  adjustSize();
}

void accintr::readList() {
  // Must come before codes_ is cleared, because selectedCode looks the row up there.
  const std::string keep = selectedCode();
  engine::Cursor rows({{"name", 'C', 30, 0}, {"city", 'C', 20, 0}, {"intrate", 'C', 12, 0}, {"lfno", 'C', 10, 0},
                       {"out", 'C', 3, 0}},
                      "masoplst");
  codes_.clear();
  for (const pa::AccountSetting& a : pa::accountSettings(shell_.session)) {
    rows.appendRecord({{"name", Value(a.name)}, {"city", Value(a.city)}, {"intrate", Value(pa::rateText(a.intrate))},
                       {"lfno", Value(a.lfno)}, {"out", Value(pa::yesNo(a.outvw))}});
    codes_.push_back(a.code);
  }
  rows.goTop();
  outlst->list1->setRows(rows);
  // Row 0 is the fallback when nothing was selected, as on the first read, or when the kept
  // account is no longer listed.
  int at = 0;
  for (int i = 0; i < rowCount(); ++i)
    if (codes_[static_cast<std::size_t>(i)] == keep) at = i;
  if (rowCount() > 0) outlst->list1->setCurrentRowIndex(at);
}

// The range check covers an empty list and a list without a current row; both give an empty
// string, which openAccount takes as no account.
std::string accintr::selectedCode() const {
  const int row = outlst->list1->currentRowIndex();
  return row >= 0 && row < rowCount() ? codes_[static_cast<std::size_t>(row)] : std::string();
}

void accintr::openAccount() {
  if (selectedCode().empty()) return;  // an empty list opens nothing
  accintrfed screen(shell_, selectedCode());
  masters::runModal(shell_.session, screen);
  // Runs whether the editor was saved or left. The selection is found again by code, so it holds
  // even if the account's row has moved.
  readList();
  outlst->list1->setFocus();
}

void accintr::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_F3: openAccount(); return;
    case Qt::Key_Escape: accept(); return;
    default: break;
  }
  QDialog::keyPressEvent(event);
}

// Sees the list's keys before the list does. Returning true ends the event, so F3 does not travel
// on to keyPressEvent and open the account a second time.
bool accintr::eventFilter(QObject* watched, QEvent* event) {
  if (watched == outlst->list1 && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F5) {
      readList();
      return true;
    }
    if (key->key() == Qt::Key_F3) {
      openAccount();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void openaccintr(Shell& shell) {
  accintr screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::acc
