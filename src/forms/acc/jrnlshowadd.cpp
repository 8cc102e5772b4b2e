/*
 * Runs a modal dialog that edits one journal voucher a line at a time, with either the list and
 * its buttons enabled or the entry box, never both. buildList reads the voucher under key_ into
 * shown_ and lines_, loadLine copies one row into the entry fields, and openEntry unlocks those
 * fields for addLine and editLine. From there accountChosen decides whether a bill adjustment has
 * to come before Save, adjustBills keeps that adjustment in work_, and save gathers the fields
 * into one JournalEntry and reads the list again. Whether the entry box is enabled is itself the
 * state these methods test through entryOpen, so the order in which it is switched matters.
 */
#include "forms/acc/jrnlshowadd.h"

#include "forms/acc/account_lists.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "data/rights.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/workspace.h"
#include "forms/acc/accbilldue.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "lib/globals.h"

namespace orv::forms::acc {

namespace pj = programs::journal;
namespace pv = programs::vouchers;
using engine::Field;
using engine::Value;

namespace {

std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }


// The defaults, no city and outvw false, also stand for an account that was not found, so such an
// account never asks for a bill adjustment.
struct AccountFacts {
  std::string city;
  bool outvw = false;
};

// Walks the table from the top and stops at the first record whose trimmed code equals the given
// one in full. An empty code or a workspace without "mas" gives the defaults.
AccountFacts accountFacts(Session& session, const std::string& code) {
  AccountFacts f;
  engine::Table* mas = session.workspace().byAlias("mas");
  if (mas == nullptr || code.empty()) return f;
  engine::TablePlace keep(*mas);
  mas->setOrder("");
  for (mas->goTop(); !mas->eof(); mas->skip())
    if (mas->record().trimmed("code") == code) {
      f.city = mas->record().trimmed("city");
      f.outvw = mas->record().logical("outvw");
      break;
    }
  return f;
}

// The names are sorted here by byte value, so capitals come before small letters. Duplicates and
// blank names are kept, and a missing table gives an empty list.
std::vector<std::string> narrationNames(Session& session) {
  std::vector<std::string> out;
  engine::Table* nar = session.workspace().byAlias("nar");
  if (nar == nullptr) return out;
  engine::TablePlace keep(*nar);
  nar->setOrder("");
  for (nar->goTop(); !nar->eof(); nar->skip()) out.push_back(nar->record().trimmed("name"));
  std::stable_sort(out.begin(), out.end());
  return out;
}

}  // namespace

jrnlshowadd::jrnlshowadd(Shell& shell, const std::string& unq21, bool /*addmode21*/)
    : shell_(shell), ctx_(shell.session, shell.company, "JRNLSHOWADD.SCX") {
  setObjectName("jrnlshowadd");
  ctx_.attach(this);
  setModal(true);
  setWindowTitle("Journal Entry Mode");
  // A key of blanks only counts as a new voucher, just like the marker itself.
  key_ = trimmed(unq21).empty() ? std::string(pj::kNewVoucher) : trimmed(unq21);
  // This is fixed at opening and does not follow key_, which save replaces with the stored key
  // after the first line. exitScreen needs to know how the screen was opened, not what key_ holds
  // by then.
  openedNew_ = key_ == pj::kNewVoucher;
  // The snapshot has to be taken before a line can be saved or deleted, because exitScreen hands
  // it to restoreJournal to undo the whole session.
  opened_ = pj::takeJournalSnapshot(shell.session, key_);
  openBillToBill = [this](pv::BillWork& w) { openaccbilldue(shell_, w); };

  auto* box = new QVBoxLayout(this);

  // ---- the list page
  auto* list = new QGroupBox("List of Journal Entries", this);
  listpage = list;
  auto* listBox = new QVBoxLayout(list);
  lstjournal = new controls::clist(list, "lstjournal");
  lstjournal->title = "Journal List";
  lstjournal->setColnos(7);
  lstjournal->setColwdth("85,40,30,250,120,100,100");
  lstjournal->setColhdng("Date,DVN,TB,Account/Party,City,Debit,Credit");
  lstjournal->setMinimumHeight(150);
  lstjournal->InteractiveChange = [this] { loadLine(lstjournal->list1->currentRowIndex()); };
  lstjournal->list1->installEventFilter(this);
  listBox->addWidget(lstjournal, 1);
  auto* totals = new QHBoxLayout;
  totals->addStretch();
  totals->addWidget(new controls::lbl(list, "lbltotals", "Totals"));
  auto figure = [&](const char* name) {
    auto* t = new controls::txt(list, name);
    t->setReadOnly(true);
    t->setFocusPolicy(Qt::NoFocus);
    t->setAlignment(Qt::AlignRight);
    t->setFixedWidth(110);
    totals->addWidget(t);
    return t;
  };
  txtdrtot = figure("drtot");
  txtcrtot = figure("crtot");
  listBox->addLayout(totals);
  box->addWidget(list, 1);

  // ---- the buttons page
  buttonpage = new QWidget(this);
  buttonpage->setObjectName("buttonpage");
  auto* buttons = new QHBoxLayout(buttonpage);
  buttons->setContentsMargins(0, 0, 0, 0);
  cmdadd = new controls::btn(buttonpage, "cmdadd", "&Add (F2)");
  cmdedit = new controls::btn(buttonpage, "cmdedit", "&Edit (F3)");
  cmddel = new controls::btn(buttonpage, "cmddel", "&Del (F4)");
  cmdexit = new controls::btn(buttonpage, "cmdexit", "E&xit");
  for (controls::btn* b : {cmdadd, cmdedit, cmddel, cmdexit}) buttons->addWidget(b);
  buttons->addStretch();
  box->addWidget(buttonpage);

  // ---- the entry page
  auto* entry = new QGroupBox("ENTRY ADD/EDITING", this);
  entrypage = entry;
  auto* grid = new QGridLayout(entry);
  auto label = [&](const char* name, const char* caption, int r, int c) {
    auto* l = new controls::lbl(entry, name, caption);
    grid->addWidget(l, r, c);
    return l;
  };
  label("lbldate", "Date", 0, 0);
  txtdate = new controls::txt(entry, "txtdate", controls::txt::Kind::Date);
  txtdate->setFixedWidth(110);
  grid->addWidget(txtdate, 0, 1);
  label("lbldvn", "Daily V.N.", 0, 2);
  txtdvn = new controls::txt(entry, "txtdvn");
  txtdvn->setMaxLength(5);
  txtdvn->setFixedWidth(70);
  grid->addWidget(txtdvn, 0, 3);
  label("lblparty", "Party", 0, 4);
  cmbparty = new controls::dropdownlst(entry, "cmbparty");
  cmbparty->source = [](Session& s) { return accountsByName(s, "", false, "jrnaccounts"); };
  cmbparty->ialias = "cjrnparty";
  cmbparty->cols = 3;
  cmbparty->colwidth = "250,150,100";
  cmbparty->invokemaster = true;
  cmbparty->invokealias = "acc";
  cmbparty->setMinimumWidth(300);
  cmbparty->setSourcetype(3);
  grid->addWidget(cmbparty, 0, 5, 1, 2);
  label("lblcity", "City", 0, 7);
  txtcity = new controls::txt(entry, "txtcity");
  txtcity->setFixedWidth(140);
  grid->addWidget(txtcity, 0, 8);

  lstdrcr = new QListWidget(entry);
  lstdrcr->setObjectName("lstdrcr");
  lstdrcr->addItems({"Debit", "Credit"});
  lstdrcr->setFixedSize(90, 70);
  lstdrcr->setCurrentRow(0);
  grid->addWidget(lstdrcr, 1, 1, 2, 1);
  // Amount, then the adjustment's figures, in one row beside the side list.
  auto* figures = new QHBoxLayout;
  auto figureBox = [&](const char* name, const char* caption, bool typed) {
    // Adding 3 to the pointer skips the "txt" prefix, so "txtamt" gets the label name "lblamt". A
    // name passed here must therefore start with a three-letter prefix.
    figures->addWidget(new controls::lbl(entry, (std::string("lbl") + (name + 3)).c_str(), caption));
    auto* t = new controls::txt(entry, name);
    if (!typed) {
      t->setReadOnly(true);
      t->setFocusPolicy(Qt::NoFocus);
    }
    t->setMaxLength(12);
    t->setFixedWidth(typed ? 120 : 100);
    figures->addWidget(t);
    figures->addSpacing(12);
    return t;
  };
  txtamt = figureBox("txtamt", "Amount", true);
  txtdisc = figureBox("txtdisc", "Discount", false);
  txtintr = figureBox("txtintr", "Interest", false);
  txttds = figureBox("txttds", "TDS", false);
  figures->addStretch();
  grid->addLayout(figures, 1, 2, 1, 7);

  label("lblnar", "Naration ", 3, 0);
  for (int i = 0; i < 4; ++i) {
    txtnar[i] = new controls::txt(entry, QString("txtnar%1").arg(i + 1));
    txtnar[i]->setMaxLength(30);
    txtnar[i]->setMinimumWidth(230);
    txtnar[i]->installEventFilter(this);
    // The four boxes form two rows of two, each three columns wide: i = 1 lands at row 3, column
    // 4, and i = 2 at row 4, column 1.
    grid->addWidget(txtnar[i], 3 + i / 2, 1 + (i % 2) * 3, 1, 3);
  }
  auto* narBox = new QVBoxLayout;
  narBox->addWidget(new controls::lbl(entry, "lblprefed", "Pre Feeded Narration (Double Click)"));
  lstnar = new QListWidget(entry);
  lstnar->setObjectName("lstnar");
  for (const std::string& n : narrationNames(shell.session)) lstnar->addItem(QString::fromStdString(n));
  lstnar->setMinimumSize(220, 80);
  lstnar->setMaximumHeight(130);
  narBox->addWidget(lstnar);
  grid->addLayout(narBox, 3, 7, 3, 2);
  auto* hint = new controls::lbl(entry, "lblhint", "F7 for Pre-feeded Narration");
  grid->addWidget(hint, 5, 1, 1, 3);

  auto accountList = [&](const char* name, const char* alias) {
    auto* l = new controls::dropdownlst(entry, name);
    l->source = [](Session& s) { return accountsByName(s, "", true, "jrnaccounts"); };
    l->ialias = alias;
    l->cols = 1;
    l->colwidth = "250";
    l->setMinimumWidth(240);
    l->setSourcetype(3);
    return l;
  };
  label("lbldiscac", "Discount A/c", 6, 0);
  cmbdiscac = accountList("cmbdiscac", "cjrndiscac");
  grid->addWidget(cmbdiscac, 6, 1, 1, 3);
  label("lbltdsac", "TDS A/c", 6, 4);
  cmbtdsac = accountList("cmbtdsac", "cjrntdsac");
  grid->addWidget(cmbtdsac, 6, 5, 1, 2);

  auto* entryButtons = new QHBoxLayout;
  cmdadjust = new controls::btn(entry, "cmdadjust", "&Adjust Bill To Bill");
  cmdsave = new controls::btn(entry, "cmdsave", "&Save");
  cmdexitentry = new controls::btn(entry, "cmdexitentry", "E&xit From Entry");
  entryButtons->addWidget(cmdadjust);
  entryButtons->addStretch();
  entryButtons->addWidget(cmdsave);
  entryButtons->addWidget(cmdexitentry);
  grid->addLayout(entryButtons, 7, 0, 1, 9);
  grid->setColumnStretch(9, 1);
  box->addWidget(entry);

  connect(cmdadd, &QPushButton::clicked, this, [this] { addLine(); });
  connect(cmdedit, &QPushButton::clicked, this, [this] { editLine(); });
  connect(cmddel, &QPushButton::clicked, this, [this] { deleteLine(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { exitScreen(); });
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexitentry, &QPushButton::clicked, this, [this] { exitEntry(); });
  connect(cmdadjust, &QPushButton::clicked, this, [this] { adjustBills(); });
  connect(lstdrcr, &QListWidget::itemActivated, this, [this] { txtamt->setFocus(); });
  // The chosen text replaces what the box held instead of being added to it. The index then
  // returns to 0, so a later double click without F7 fills the first box.
  connect(lstnar, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    controls::txt* into = txtnar[narrationBox_];
    into->setText(item->text().left(30));
    into->setFocus();
    narrationBox_ = 0;
  });
  // textEdited fires for the user's typing but not for setText, so a number filled in by dateLeft
  // or loadLine does not pass for a typed one.
  connect(txtdvn, &QLineEdit::textEdited, this, [this] { dvnProposed_ = false; });
  txtdate->lostevent = [this] { dateLeft(); };
  txtamt->gotevent = [this] { amountEntered(); };
  cmbparty->interchange = [this] { accountChosen(); };
  // The filter is what lets eventFilter notice that the focus leaves the party's text box, so the
  // account is examined even when no new choice was made.
  cmbparty->Text1->installEventFilter(this);
  lstdrcr->installEventFilter(this);
  lstnar->installEventFilter(this);
  txtcity->setEnabled(false);

  setTabOrder(lstjournal->list1, cmdadd);
  setTabOrder(cmdadd, cmdedit);
  setTabOrder(cmdedit, cmddel);
  setTabOrder(cmddel, cmdexit);
  setTabOrder(txtdate, txtdvn);
  setTabOrder(txtdvn, cmbparty);
  setTabOrder(cmbparty, lstdrcr);
  setTabOrder(lstdrcr, txtamt);
  setTabOrder(txtamt, txtnar[0]);
  for (int i = 0; i < 3; ++i) setTabOrder(txtnar[i], txtnar[i + 1]);
  setTabOrder(txtnar[3], lstnar);
  setTabOrder(lstnar, cmbdiscac);
  setTabOrder(cmbdiscac, cmbtdsac);
  setTabOrder(cmbtdsac, cmdadjust);
  setTabOrder(cmdadjust, cmdsave);
  setTabOrder(cmdsave, cmdexitentry);

  entrypage->setEnabled(false);  // before the first line is loaded into it
  buildList(true);
  resize(1000, 640);
  lstjournal->list1->setFocus();
}

bool jrnlshowadd::entryOpen() const { return entrypage->isEnabled(); }

// The rows follow the order given to addItems, Debit 0 and Credit 1. With no row selected the side
// reads as debit.
bool jrnlshowadd::credit() const { return lstdrcr->currentRow() == 1; }

void jrnlshowadd::setCredit(bool credit) { lstdrcr->setCurrentRow(credit ? 1 : 0); }

// Reads the stored voucher again and refills shown_, lines_, the grid and both totals. A voucher
// not yet saved has nothing to read and gives empty lists. The selected row number is taken first,
// because setRows replaces the rows it refers to.
void jrnlshowadd::buildList(bool first) {
  const int keep = lstjournal->list1->currentRowIndex();
  shown_ = key_ == pj::kNewVoucher ? std::vector<pj::JournalListLine>{} : pj::journalVoucherLines(shell_.session, key_);
  const auto stored = key_ == pj::kNewVoucher ? std::nullopt : pj::readJournal(shell_.session, key_);
  lines_ = stored ? stored->lines : std::vector<pj::JournalLine>{};
  // The columns must stay in the order of the headings set in the constructor, since the grid is
  // filled from this cursor.
  engine::Cursor rows({{"date", 'C', 10, 0}, {"dvn", 'C', 3, 0}, {"tb", 'C', 2, 0}, {"name", 'C', 30, 0},
                       {"city", 'C', 20, 0}, {"dr", 'C', 12, 0}, {"cr", 'C', 12, 0}},
                      "jrnlines");
  for (const pj::JournalListLine& l : shown_)
    rows.appendRecord({{"date", Value(c8toc(l.date))},
                       {"dvn", Value(pj::dvnColumn(l.dvn))},
                       {"tb", Value(pj::sideWord(l.amt))},
                       {"name", Value(l.name)},
                       {"city", Value(l.city)},
                       {"dr", Value(pj::debitColumn(l.amt))},
                       {"cr", Value(pj::creditColumn(l.amt))}});
  rows.goTop();
  lstjournal->list1->setRows(rows);
  const pj::JournalTotals t = pj::journalTotals(shown_);
  txtdrtot->setText(QString::fromStdString(t.debit.text()));
  txtcrtot->setText(QString::fromStdString(t.credit.text()));
  // An empty list has to leave here: the upper bound of the clamp below would be -1, under its
  // lower bound of 0, which std::clamp does not allow.
  if (shown_.empty()) return;
  // The selection stays on the same row number where it can. After the last of four rows is
  // deleted, keep is 3 and the size is 3, so row 2 is selected; a keep of -1 becomes row 0.
  const int row = first ? 0 : std::clamp(keep, 0, static_cast<int>(shown_.size()) - 1);
  lstjournal->list1->setCurrentRowIndex(row);
  if (first) loadLine(row);
}

// Does nothing while the entry is open, so moving through the list cannot overwrite what is being
// typed. It also records the line's account and date, against which amountEntered and dateLeft
// later judge whether the user changed them.
void jrnlshowadd::loadLine(int row) {
  if (row < 0 || row >= static_cast<int>(shown_.size()) || entryOpen()) return;
  const pj::JournalListLine& l = shown_[static_cast<std::size_t>(row)];
  // shown_ and lines_ are matched by position. If the stored list is shorter the pointer is null
  // and the company's own accounts are used below; the pointer holds only until buildList replaces
  // lines_.
  const pj::JournalLine* stored = row < static_cast<int>(lines_.size()) ? &lines_[static_cast<std::size_t>(row)] : nullptr;
  cmbparty->setSeleval(l.account);
  loadedAccount_ = l.account;
  txtcity->setText(QString::fromStdString(l.city));
  // The sign of a stored amount carries its side, and the field shows only the size: -500 appears
  // as 500 with Debit chosen, +500 as 500 with Credit.
  txtamt->setText(QString::fromStdString(l.amt.magnitude().text()));
  setCredit(l.amt.positive());
  txtdate->setValue(Value::date(l.date));
  loadedDate_ = l.date;
  txtdvn->setText(QString::number(l.dvn));
  dvnProposed_ = false;
  for (int i = 0; i < 4; ++i) txtnar[i]->setText(QString::fromStdString(l.narration[i]));
  txtdisc->setText(QString::fromStdString(l.disc.text()));
  txtintr->setText(QString::fromStdString(l.intrs.text()));
  txttds->setText(QString::fromStdString(l.tds.text()));
  // The line's own discount account counts only when DISCINCBJ is on, and an empty one falls back
  // to cddisc. The TDS account below is taken from the line only when its TDS is not zero,
  // otherwise from tdsac1.
  const std::string discac = stored && shell_.company.DISCINCBJ ? stored->discac : shell_.company.cddisc;
  cmbdiscac->setSeleval(discac.empty() ? shell_.company.cddisc : discac);
  const std::string tdsac = stored && !l.tds.isZero() ? stored->tdsac : shell_.company.tdsac1;
  cmbtdsac->setSeleval(tdsac);
}

// Drops the adjustment of any earlier line and turns Save off, so each entry starts without bill
// work. When adding, Save stays off until accountChosen or adjustBills turns it on. The entry box
// must be enabled before accountChosen is called, because that method returns before setting the
// buttons while the entry is closed.
void jrnlshowadd::openEntry(bool adding) {
  adding_ = adding;
  work_.reset();
  workAccount_.clear();
  cmdsave->setEnabled(false);
  entrypage->setEnabled(true);
  listpage->setEnabled(false);
  buttonpage->setEnabled(false);
  txtcity->setEnabled(false);
  cmbdiscac->setEnabled(false);
  cmbtdsac->setEnabled(false);
  // An edited line's account stands chosen: Save or the adjustment as it asks.
  if (!adding) accountChosen();
  txtdate->setFocus();
}

void jrnlshowadd::addLine() {
  if (!data::getrights(shell_.session, shell_.company.usercd, "jrnbvc", "136")) return;
  const int row = lstjournal->list1->currentRowIndex();
  // A new line takes the date of the selected row, or today when no row is selected.
  const std::string date = row >= 0 && row < static_cast<int>(shown_.size()) ? shown_[static_cast<std::size_t>(row)].date
                                                                                : Date::today().stored();
  txtdate->setValue(Value::date(date));
  for (controls::txt* t : {txtamt, txtdisc, txtintr, txttds}) t->setText("0.00");
  for (controls::txt* t : txtnar) t->setText("");
  // With no lines yet, the number and loadedDate_ are cleared so that dateLeft proposes a number
  // for whatever date is left in the field. With lines present both stay as they are, and an
  // unchanged date keeps the number already shown.
  if (shown_.empty()) {
    txtdvn->setText("");
    loadedDate_.clear();
  }
  // A new line has no account of its own, and this marker keeps amountEntered from excusing the
  // chosen account as the one being edited.
  loadedAccount_ = "xx";
  cmbparty->setSelevalNew();
  openEntry(true);
}

void jrnlshowadd::editLine() {
  if (!data::getrights(shell_.session, shell_.company.usercd, "jrnbvc", "146")) return;
  const int row = lstjournal->list1->currentRowIndex();
  if (row < 0 || row >= static_cast<int>(shown_.size())) return;
  // The row is loaded again because the fields may still hold values from an entry that was
  // abandoned. This must come before openEntry, since loadLine refuses to run once the entry is
  // open.
  loadLine(row);
  openEntry(false);
}

// Asks for the next daily number only when the date differs from the loaded one. An empty or
// unchanged date leaves the number alone, so editing other fields does not renumber a line.
void jrnlshowadd::dateLeft() {
  const std::string date = trimmed(txtdate->value().asText());
  if (date.empty() || date == loadedDate_) return;
  txtdvn->setText(QString::number(pj::nextDailyNumber(shell_.session, date)));
  // save passes this flag on, so the journal save can tell a proposed number from one the user
  // typed.
  dvnProposed_ = true;
}

// Runs when an account is picked, when the party box loses the focus, and when an edit opens. The
// city is refreshed in any state, but the buttons are touched only while the entry is open.
void jrnlshowadd::accountChosen() {
  const std::string code = cmbparty->seleval();
  const AccountFacts f = accountFacts(shell_.session, code);
  txtcity->setText(QString::fromStdString(f.city));
  txtcity->setEnabled(false);
  if (!entryOpen()) return;
  // Bills matter only when the company does not work by FIFO and the account has outvw set.
  const bool billWise = !shell_.company.FIFO && f.outvw;
  // Work is dropped only on a change of account, so merely passing through the party box after an
  // adjustment does not lose it.
  if (code != workAccount_) work_.reset();
  // For a bill-wise account just picked, work_ is empty and Save is off while Adjust is on. Once
  // adjustBills has filled work_ for the same code, this test leaves Save on.
  cmdsave->setEnabled(!billWise || (work_ && workAccount_ == code));
  cmdadjust->setEnabled(billWise);
}

// Refuses an account that already has a line in shown_, but lets an edited line keep its own. When
// the line of account A is edited, A passes unchecked, while changing it to B is refused if B has
// a line. save calls this again, as the account can change after the amount was entered.
bool jrnlshowadd::amountEntered() {
  const std::string code = cmbparty->seleval();
  if (!entryOpen() || code == loadedAccount_) return true;
  for (const pj::JournalListLine& l : shown_)
    if (l.account == code) {
      error(pj::kAccountTwice, cmbparty);
      return false;
    }
  return true;
}

void jrnlshowadd::adjustBills() {
  const auto amount = pj::journalAmountField(txtamt->text().toStdString());
  if (!amount) {
    error(pj::kAmountRefusal, txtamt);
    return;
  }
  const std::string code = cmbparty->seleval();
  const AccountFacts f = accountFacts(shell_.session, code);
  // For an account with outvw, a changed account opens the bill screen even at a zero amount. A
  // zero amount on the line's own account skips it and only turns Save on.
  if (f.outvw && ((!amount->isZero() && !shell_.company.FIFO) || code != loadedAccount_)) {
    // The bills are read once per account. Pressing the button again for the same account keeps
    // the existing work and passes it the amount now in the field.
    if (!work_ || workAccount_ != code) {
      pv::BillWorkRequest r;
      r.receipt = credit();
      r.amount = *amount;
      r.account = code;
      r.adding = adding_;
      // A voucher that was never saved has no ledger entries, so the request carries an empty key
      // instead of the new-voucher marker.
      r.voucherKey = key_ == pj::kNewVoucher ? std::string() : pj::journalLedgerKey(key_);
      r.branch = shell_.session.globals().branchcode;
      work_ = pv::BillWork::read(shell_.session, r);
      workAccount_ = code;
    } else {
      work_->setAmount(*amount);
    }
    // The totals are read from the work straight after this call, so a replacement function has to
    // finish with it before returning.
    openBillToBill(*work_);
    // The fields show sizes without a sign, and save later takes these figures from the fields,
    // not from work_.
    const Amount disc = work_->discountTotal().magnitude();
    const Amount tds = work_->tdsTotal().magnitude();
    txtdisc->setText(QString::fromStdString(disc.text()));
    txtintr->setText(QString::fromStdString(work_->interestTotal().magnitude().text()));
    txttds->setText(QString::fromStdString(tds.text()));
    cmdsave->setEnabled(true);
    // Each account list is enabled only when there is a figure to post to it, and the discount one
    // also needs DISCINCBJ. The focus then goes to the first enabled list, or to Save when neither
    // is.
    cmbdiscac->setEnabled(!disc.isZero() && shell_.company.DISCINCBJ);
    cmbtdsac->setEnabled(!tds.isZero());
    if (cmbdiscac->isEnabled()) cmbdiscac->setFocus();
    else if (cmbtdsac->isEnabled()) cmbtdsac->setFocus();
    else cmdsave->setFocus();
    return;
  }
  cmdsave->setEnabled(true);
  cmdsave->setFocus();
}

// A null focus is allowed and leaves the focus where the message box returns it.
void jrnlshowadd::error(const std::string& message, QWidget* focus) {
  shell_.session.ui().message(message, "ORV:Error", MsgIcon::Stop);
  if (focus != nullptr) focus->setFocus();
}

// Checks date, daily number, amount and duplicate account in that order and stops at the first
// failure, before anything is written. On a refusal by the journal save the entry stays open with
// the typed values.
bool jrnlshowadd::save() {
  const std::string date = trimmed(txtdate->value().asText());
  if (date.empty()) {
    error("Invalid Date", txtdate);
    return false;
  }
  const auto dvn = pj::dailyNumberField(txtdvn->text().toStdString());
  if (!dvn) {
    error(pj::kDailyNumberRefusal, txtdvn);
    return false;
  }
  const auto amount = pj::journalAmountField(txtamt->text().toStdString());
  if (!amount) {
    error(pj::kAmountRefusal, txtamt);
    return false;
  }
  if (!amountEntered()) return false;
  pj::JournalEntry e;
  e.voucherKey = key_;
  e.adding = adding_;
  e.loadedAccount = loadedAccount_;
  e.date = date;
  e.dvn = *dvn;
  e.dvnProposed = dvnProposed_;
  e.account = cmbparty->seleval();
  e.amount = *amount;
  e.credit = credit();
  // These three boxes are read-only and filled by the screen itself, so a text that cannot be read
  // becomes a default Amount instead of an error the user could not correct.
  e.disc = pj::journalAmountField(txtdisc->text().toStdString()).value_or(Amount());
  e.intrs = pj::journalAmountField(txtintr->text().toStdString()).value_or(Amount());
  e.tds = pj::journalAmountField(txttds->text().toStdString()).value_or(Amount());
  e.discac = cmbdiscac->seleval();
  e.tdsac = cmbtdsac->seleval();
  for (int i = 0; i < 4; ++i) e.narration[i] = txtnar[i]->text().toStdString();
  // Settlements go along only when the work was made for the account being saved; work for another
  // account is left out.
  if (work_ && workAccount_ == e.account) e.settlements = work_->settlements();
  const pj::JournalSave s = pj::saveJournalLine(shell_.session, e, "jrnbvc");
  if (!s.saved()) {
    QWidget* focus = nullptr;
    // The refusal text alone decides where the focus goes. The "settled meanwhile" case is matched
    // by a part of the message, so rewording it in the journal save would break this branch.
    if (s.refusal == pj::kAccountTwice || s.refusal == pj::kNoAccount) focus = cmbparty;
    else if (s.refusal == pj::kCantEdit) focus = txtdate;
    else if (s.refusal == pj::kAdjustFirst || s.refusal.find("settled meanwhile") != std::string::npos) {
      // The work no longer fits the stored bills. Dropping it makes the next adjustBills read them
      // afresh, and Save stays off until that is done.
      work_.reset();
      cmdsave->setEnabled(false);
      focus = cmdadjust;
    }
    error(s.refusal, focus);
    return false;
  }
  // The key must be taken before buildList, which would show an empty list for a new voucher while
  // key_ still held the marker.
  key_ = s.key;
  txtdvn->setText(QString::number(s.dvn));
  dvnProposed_ = false;
  entrypage->setEnabled(false);  // the list is read with the entry closed
  buildList(false);
  if (adding_) {
    for (controls::txt* t : {txtamt, txtdisc, txtintr, txttds}) t->setText("0.00");
    for (controls::txt* t : txtnar) t->setText("");
    loadedAccount_ = "xx";
    // The next line starts on the same date and number. Recording the date as loaded keeps
    // dateLeft from proposing a further number unless the user changes the date.
    loadedDate_ = date;
    txtdate->setValue(Value::date(date));
    txtdvn->setText(QString::number(s.dvn));
    cmbparty->setSelevalNew();
    openEntry(true);
  } else {
    exitEntry();
  }
  return true;
}

void jrnlshowadd::deleteLine() {
  if (!data::getrights(shell_.session, shell_.company.usercd, "jrnbvc", "1")) return;
  const int row = lstjournal->list1->currentRowIndex();
  if (row < 0 || row >= static_cast<int>(shown_.size()) || pj::autoposted(key_)) {
    error(pj::kAutoposted, nullptr);
    return;
  }
  if (!shell_.session.ui().question("Are Sure to Delete Entry", "ORV:Report", false)) return;
  // The line is named by its account, not by its row, which works because a voucher holds one line
  // per account. The list is read again even after a refusal, so it shows what is stored.
  const std::string refusal = pj::deleteJournalLine(shell_.session, key_, shown_[static_cast<std::size_t>(row)].account);
  if (!refusal.empty()) error(refusal, nullptr);
  buildList(false);
  lstjournal->list1->setFocus();
}

// Leaves the entry without writing. The list is enabled before it gets the focus, since a disabled
// widget cannot take it. The fields keep their text until another line is loaded or added.
void jrnlshowadd::exitEntry() {
  entrypage->setEnabled(false);
  listpage->setEnabled(true);
  buttonpage->setEnabled(true);
  work_.reset();
  lstjournal->list1->setFocus();
}

// Compares the totals of the lines last read: debit 500 against credit 300 asks, and answering No
// keeps the screen open and returns false. Equal totals close it without a question.
bool jrnlshowadd::exitScreen() {
  const pj::JournalTotals t = pj::journalTotals(shown_);
  if (t.debit != t.credit) {
    if (!shell_.session.ui().question("Totals Missmatched, Are You Sure to Exit", "ORV:Error", false)) return false;
    // A new voucher goes; one opened for editing is put back as it was.
    if (openedNew_) {
      // key_ differs from the marker only after a line was saved, so otherwise there is nothing to
      // delete.
      if (key_ != pj::kNewVoucher) (void)pj::deleteJournalVoucher(shell_.session, key_, "jrnbvc");
    } else {
      pj::restoreJournal(shell_.session, opened_);
    }
  }
  accept();
  return true;
}

// Esc during an entry only closes the entry; a second Esc leaves the screen. QDialog::reject is
// not called, so a No to the question in exitScreen keeps the dialog open.
void jrnlshowadd::reject() {
  if (entryOpen()) {
    exitEntry();
    return;
  }
  exitScreen();
}

// The function keys work only while the button page is enabled, so F2 to F4 cannot start a second
// action during an entry.
void jrnlshowadd::keyPressEvent(QKeyEvent* event) {
  if (buttonpage->isEnabled()) {
    switch (event->key()) {
      case Qt::Key_F2: addLine(); return;
      case Qt::Key_F3: editLine(); return;
      case Qt::Key_F4: deleteLine(); return;
      default: break;
    }
  }
  QDialog::keyPressEvent(event);
}

bool jrnlshowadd::eventFilter(QObject* watched, QEvent* event) {
  // Leaving the party list settles what the account asks for.
  if (watched == cmbparty->Text1 && event->type() == QEvent::FocusOut && entryOpen()) accountChosen();
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == lstjournal->list1 && buttonpage->isEnabled() &&
        (key->key() == Qt::Key_F2 || key->key() == Qt::Key_F3 || key->key() == Qt::Key_F4)) {
      // The keys are handled here and swallowed, so the list does not also act on them.
      keyPressEvent(key);
      return true;
    }
    // Enter in the two small lists does what a double click does, and no more.
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && (watched == lstdrcr || watched == lstnar)) {
      auto* list = static_cast<QListWidget*>(watched);
      if (QListWidgetItem* item = list->currentItem()) emit list->itemActivated(item);
      return true;
    }
    for (int i = 0; i < 4; ++i)
      if (watched == txtnar[i] && key->key() == Qt::Key_F7) {
        // The box is remembered for the handler of lstnar, and the first narration is selected so
        // that Enter alone can paste it.
        narrationBox_ = i;
        lstnar->setFocus();
        if (lstnar->count() > 0) lstnar->setCurrentRow(0);
        return true;
      }
  }
  return QDialog::eventFilter(watched, event);
}

// The dialog lives on the stack, so runModal has to return only after it has closed.
void openjrnlshowadd(Shell& shell, const std::string& unq21, bool addmode21) {
  jrnlshowadd screen(shell, unq21, addmode21);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::acc
