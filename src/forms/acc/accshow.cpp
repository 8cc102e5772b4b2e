/*
 * Runs the browser over one book's vouchers: list() reads the period and filter boxes into
 * listing_, fills the grid and passes a row to moveTo, which ends in rowChosen to show that
 * voucher. A grid position is also the index into listing_, so the two have to be filled together.
 * currentKey_ carries the chosen voucher across reloads, and the entry screens change it through
 * onSaved. Edit, delete and the clearing date take the chosen row, check rights and refusals, do
 * the work and list again. The side ledger has its own account and dates and leaves listing_
 * alone.
 */
#include "forms/acc/accshow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRadioButton>
#include <QVBoxLayout>

#include "data/rights.h"
#include "engine/query.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "engine/workspace.h"
#include "forms/acc/accbalnegative.h"
#include "forms/acc/accemode.h"
#include "forms/acc/book_list.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "lib/rows.h"
#include "programs/accounts/ledger.h"
#include "programs/vouchers/voucher_fields.h"
#include "programs/vouchers/voucher_print.h"
#include "programs/vouchers/voucher_save.h"

namespace orv::forms::acc {

namespace pv = programs::vouchers;
namespace pa = programs::accounts;
using engine::Value;

namespace {

std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }

// Gives the box's value as trimmed text, and an empty string when it is neither text nor a date.
// The listing filter, the date find, the clearing date and the ledger scope all take their dates
// through here.
std::string dateOf(const controls::txt* t) {
  const Value v = t->value();
  return v.isText() || v.isDate() ? trimmed(v.asText()) : std::string();
}

// A master row's field by code ("" when the code is blank or missing).
std::string nameOf(Session& session, const char* alias, const std::string& code, const char* field = "name") {
  // A missing table gives the same blank as an unknown code, so the callers need no check of their
  // own.
  engine::Table* t = session.workspace().byAlias(alias);
  return t == nullptr ? std::string() : rows::fieldByCode(*t, trimmed(code), field);
}

// Every account by name, with address and city (the filter and ledger lists).
void accountList(controls::dropdownlst* l, const char* alias) {
  // The source captures nothing and works on the session handed to it, so it holds no reference to
  // the dialog. The code comes fourth in the field list, after the three columns that have widths.
  l->source = [](Session& s) {
    engine::Table& mas = pa::companyTable(s, "mas");
    return engine::query::orderBy(
        mas, [](const engine::Record& r) { return r.text("name"); }, false, {}, {"name", "add1", "city", "code"});
  };
  // The filter and the ledger list each pass their own alias, so the two cursors do not share a
  // name.
  l->ialias = alias;
  l->iorder = "name";
  l->codevalue = "code";
  l->cols = 3;
  l->colwidth = "250,150,100";
  l->invokemaster = true;
  l->invokealias = "acc";
  l->setMinimumWidth(300);
  l->setSourcetype(3);
}

// The captions double as the keys of `panel`, so rowChosen has to spell them exactly as here,
// "Naration" included. Their order fixes the place on the grid, so an insertion shifts all that
// follow.
const char* const kPanelCaptions[] = {"Date",      "Number",       "Chq./DD Date", "Account",  "Address",
                                      "Naration 1", "Naration 2",  "Naration 3",   "Naration 4", "Amount",
                                      "Discount",  "Interest",     "Bank Comm.",   "TDS",      "Bank Name",
                                      "Branch",    "Agent/Sales Man", "Discount A/c", "TDS A/c"};

}  // namespace

accshow::accshow(Shell& shell, const std::string& book, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "ACCSHOW.SCX"), book_(trimmed(book)) {
  setObjectName("accshow");
  ctx_.attach(this);
  setModal(true);
  bank_ = pv::isBankBook(book_);
  Session& session = shell.session;
  std::string bookName;
  // Without a bk table, or without a row for this code, the title stays blank and openBook_ stays
  // false. A bank book never counts as open, whatever its bktype, so add() sends it to the mode
  // screen.
  if (engine::Table* bk = session.workspace().byAlias("bk")) {
    engine::TablePlace keep(*bk);
    if (rows::find(*bk, {{"code", book_}})) {
      bookName = bk->trimmed("name");
      openBook_ = !bank_ && bk->number("bktype") == 1;
    }
  }
  setWindowTitle(QString::fromStdString(bookName));
  setWindowState(Qt::WindowMaximized);
  // These capture `this` and use shell_ when called, so the Shell has to outlive the dialog.
  // add(), edit() and negative() open their screens through them, never directly.
  openEntry = [this](const VoucherCall& c) { openaccshowadd(shell_, c); };
  openEntryMode = [this](const VoucherCall& c) { openaccemode(shell_, c); };
  openNegative = [this](const std::string& b) { openaccbalnegative(shell_, b); };

  auto* box = new QVBoxLayout(this);
  lblhead = new controls::lbl(this, "lblhead", QString::fromStdString(bookName));
  QFont big = lblhead->font();
  big.setPointSize(big.pointSize() + 3);
  big.setBold(true);
  lblhead->setFont(big);
  lblhead->setAlignment(Qt::AlignCenter);
  box->addWidget(lblhead);

  // The period, the account filter and, in a bank book, the listing order
  // and the clearing date.
  auto* top = new QHBoxLayout;
  auto dateBox = [&](QWidget* parent, const char* name) {
    auto* t = new controls::txt(parent, name, controls::txt::Kind::Date);
    t->setMaximumWidth(110);
    return t;
  };
  top->addWidget(new controls::lbl(this, "lblfrom", "Date From"));
  txtfrom = dateBox(this, "txtfrom");
  top->addWidget(txtfrom);
  top->addWidget(new controls::lbl(this, "lblto", "Date Upto"));
  txtto = dateBox(this, "txtto");
  top->addWidget(txtto);
  chkfilter = new QCheckBox("Acc &Filter", this);
  chkfilter->setObjectName("chkfilter");
  top->addWidget(chkfilter);
  cmbfilter = new controls::dropdownlst(this, "cmbfilter");
  accountList(cmbfilter, "caccshowfilter");
  top->addWidget(cmbfilter, 1);
  cmdreload = new controls::btn(this, "cmdreload", "Re-&Load");
  top->addWidget(cmdreload);
  box->addLayout(top);

  auto* second = new QHBoxLayout;
  orderbox = new QWidget(this);
  orderbox->setObjectName("optorder");
  auto* orders = new QHBoxLayout(orderbox);
  orders->setContentsMargins(0, 0, 0, 0);
  optorder = new QButtonGroup(this);
  auto* byDate = new QRadioButton("Accounts Date Wise", orderbox);
  auto* byClearing = new QRadioButton("Bank Clearing Date Wise", orderbox);
  byDate->setObjectName("optaccdate");
  byClearing->setObjectName("optclrdate");
  optorder->addButton(byDate, 1);
  optorder->addButton(byClearing, 2);
  byDate->setChecked(true);
  orders->addWidget(byDate);
  orders->addWidget(byClearing);
  second->addWidget(orderbox);
  lblclrdate = new controls::lbl(this, "lblclrdate", "Clearing Date");
  second->addWidget(lblclrdate);
  txtclrdate = dateBox(this, "txtclrdate");
  txtclrdate->datecheck = false;
  second->addWidget(txtclrdate);
  cmdset = new controls::btn(this, "cmdset", "&Set");
  second->addWidget(cmdset);
  second->addStretch(1);
  lblcontra = new controls::lbl(this, "lblcontra", "Contra Entry");
  QFont bold = lblcontra->font();
  bold.setBold(true);
  lblcontra->setFont(bold);
  lblcontra->setMinimumWidth(110);
  second->addWidget(lblcontra);
  box->addLayout(second);
  // A cash book has these widgets too, only hidden, so the code that reads them need not test for
  // null pointers.
  for (QWidget* w : std::initializer_list<QWidget*>{orderbox, lblclrdate, txtclrdate, cmdset}) w->setVisible(bank_);

  lstbook = new controls::clist(this, "lstbook");
  lstbook->title = "BOOK VIEW";
  box->addWidget(lstbook, 3);

  // The voucher panel, the finds and the side ledger.
  pages = new QTabWidget(this);
  pages->setObjectName("pages");
  pgvoucher = new QWidget(pages);
  auto* vg = new QGridLayout(pgvoucher);
  vg->setContentsMargins(4, 2, 4, 2);
  vg->setVerticalSpacing(1);
  int i = 0;
  for (const char* caption : kPanelCaptions) {
    // Only the visible text depends on the kind of book. The value label is stored under the plain
    // caption, so rowChosen writes to "Number" in both.
    const std::string shown = std::string(caption) == "Number" ? (bank_ ? "Chq./DD No." : "Voucher No.") : caption;
    // Seven captions go down each pair of columns. "Amount" has index 9, so its row is 9 % 7 = 2
    // and its label column 9 / 7 * 2 = 2, with the value in column 3.
    const int r = i % 7, c = (i / 7) * 2;
    auto* l = new controls::lbl(pgvoucher, ("lblp" + std::to_string(i)).c_str(), QString::fromStdString(shown));
    auto* v = new controls::lbl(pgvoucher, ("lblv" + std::to_string(i)).c_str(), "");
    v->setMinimumWidth(150);
    vg->addWidget(l, r, c);
    vg->addWidget(v, r, c + 1);
    panel[caption] = v;
    const bool bankOnly = shown == "Chq./DD Date" || shown == "Bank Name";
    const bool agentOnly = shown == "Agent/Sales Man" && !shell.company.AGTINCSBNK;
    // Hidden labels stay in `panel` and still use up their index, so the other captions keep their
    // places and rowChosen can write to every caption without asking which are visible.
    if ((bankOnly && !bank_) || agentOnly) {
      l->setVisible(false);
      v->setVisible(false);
    }
    ++i;
  }
  vg->setColumnStretch(5, 1);
  pages->addTab(pgvoucher, "Receipt");

  pgfind = new QWidget(pages);
  auto* fg = new QGridLayout(pgfind);
  fg->addWidget(new controls::lbl(pgfind, "lblfinddate", "Search By Date"), 0, 0);
  txtfinddate = dateBox(pgfind, "txtfinddate");
  txtfinddate->datecheck = false;
  fg->addWidget(txtfinddate, 0, 1);
  cmdfinddate = new controls::btn(pgfind, "cmdfinddate", "Find");
  fg->addWidget(cmdfinddate, 0, 2);
  fg->addWidget(new controls::lbl(pgfind, "lblfindno", "Search By V.No/Chq./D.D"), 1, 0);
  txtfindno = new controls::txt(pgfind, "txtfindno");
  txtfindno->setMaxLength(7);
  txtfindno->setMaximumWidth(110);
  fg->addWidget(txtfindno, 1, 1);
  cmdfindno = new controls::btn(pgfind, "cmdfindno", "Find");
  fg->addWidget(cmdfindno, 1, 2);
  fg->setColumnStretch(3, 1);
  fg->setRowStretch(2, 1);
  pages->addTab(pgfind, "Find");

  pgledger = new QWidget(pages);
  auto* lg = new QGridLayout(pgledger);
  lg->setContentsMargins(4, 2, 4, 2);
  lg->addWidget(new controls::lbl(pgledger, "lblarrow", "Click Arrow to View Ledger"), 0, 0, 1, 2);
  cmdarrow = new controls::btn(pgledger, "cmdarrow", ">>");
  lg->addWidget(cmdarrow, 0, 2);
  ledgerbox = new QWidget(pgledger);
  ledgerbox->setObjectName("ledgerbox");
  auto* lb = new QGridLayout(ledgerbox);
  lb->setContentsMargins(0, 0, 0, 0);
  cmbledacc = new controls::dropdownlst(ledgerbox, "cmbledacc");
  accountList(cmbledacc, "caccshowledger");
  lb->addWidget(cmbledacc, 0, 0, 1, 2);
  lb->addWidget(new controls::lbl(ledgerbox, "lblledfrom", "From"), 0, 2);
  txtledfrom = dateBox(ledgerbox, "txtledfrom");
  txtledfrom->datecheck = false;
  lb->addWidget(txtledfrom, 0, 3);
  lb->addWidget(new controls::lbl(ledgerbox, "lblledto", "To"), 0, 4);
  txtledto = dateBox(ledgerbox, "txtledto");
  txtledto->datecheck = false;
  lb->addWidget(txtledto, 0, 5);
  cmdledview = new controls::btn(ledgerbox, "cmdledview", "&View");
  lb->addWidget(cmdledview, 0, 6);
  lblopening = new controls::lbl(ledgerbox, "lblopening", "");
  lblclosing = new controls::lbl(ledgerbox, "lblclosing", "");
  lb->addWidget(lblopening, 1, 0, 1, 3);
  lb->addWidget(lblclosing, 1, 3, 1, 4);
  lstledger = new controls::clist(ledgerbox, "lstledger");
  lstledger->title = "A/c Ledger";
  lb->addWidget(lstledger, 2, 0, 1, 7);
  lg->addWidget(ledgerbox, 1, 0, 1, 3);
  ledgerbox->setVisible(false);
  pages->addTab(pgledger, "A/c Ledger");
  box->addWidget(pages, 2);

  auto* buttons = new QHBoxLayout;
  cmdadd = new controls::btn(this, "cmdadd", "Add (F2)");
  cmdedit = new controls::btn(this, "cmdedit", "Edit (F3)");
  cmddel = new controls::btn(this, "cmddel", "Del (F4)");
  cmdprint = new controls::btn(this, "cmdprint", "&Print");
  cmdnegative = new controls::btn(this, "cmdnegative", "&Check Neagtive Balance");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  for (controls::btn* b : {cmdadd, cmdedit, cmddel, cmdprint, cmdnegative}) buttons->addWidget(b);
  buttons->addStretch(1);
  buttons->addWidget(cmdexit);
  box->addLayout(buttons);

  connect(cmdreload, &QPushButton::clicked, this, [this] { list(); });
  connect(cmdadd, &QPushButton::clicked, this, [this] { add(); });
  connect(cmdedit, &QPushButton::clicked, this, [this] { edit(); });
  connect(cmddel, &QPushButton::clicked, this, [this] { del(); });
  connect(cmdprint, &QPushButton::clicked, this, [this] { print(); });
  connect(cmdnegative, &QPushButton::clicked, this, [this] { negative(); });
  connect(cmdset, &QPushButton::clicked, this, [this] { setClearing(); });
  connect(cmdfinddate, &QPushButton::clicked, this, [this] { findDate(); });
  connect(cmdfindno, &QPushButton::clicked, this, [this] { findNumber(); });
  connect(cmdarrow, &QPushButton::clicked, this, [this] { ledgerToggle(); });
  connect(cmdledview, &QPushButton::clicked, this, [this] { ledgerView(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  // The order buttons and the filter tick list again at once. A change of the period or of the
  // filter account has no handler here and takes effect at the next list(), for instance by
  // "Re-Load".
  connect(optorder, &QButtonGroup::idClicked, this, [this](int) { list(); });
  connect(chkfilter, &QCheckBox::toggled, this, [this](bool) { list(); });
  txtfindno->gotevent = [this] { txtfindno->setText(""); };
  lstbook->InteractiveChange = [this] { rowChosen(); };
  // The blinking notice of a contra voucher.
  blink_.setInterval(500);
  // The text turns transparent instead of the label being hidden, so the label keeps its room in
  // the row and the layout does not jump with each half second.
  connect(&blink_, &QTimer::timeout, this, [this] {
    blinkOn_ = !blinkOn_;
    lblcontra->setStyleSheet(blinkOn_ ? "color: rgb(200,0,0);" : "color: transparent;");
  });
  lblcontra->setStyleSheet("color: transparent;");

  txtfrom->setValue(Value::date(shell.company.dtbegfyr));
  txtto->setValue(Value::date(shell.company.dtendfyr));
  txtledfrom->setValue(Value::date(shell.company.dtbegfyr));
  txtledto->setValue(Value::date(shell.company.dtendfyr));
  txtclrdate->setValue(Value::date(Date::today().stored()));
  // Has to come after the widgets, the panel and the dates: list() reads the period boxes and goes
  // on through rowChosen into the panel, the tab text and the find boxes.
  list();
  setMinimumSize(900, 600);
  resize(1000, 660);
  lstbook->list1->setFocus();
}

std::string accshow::menuId() const { return bank_ ? "bankbk" : "cashbk"; }

// The bank test keeps a cash book on the accounts date whatever button is checked.
bool accshow::clearingOrder() const { return bank_ && optorder->checkedId() == 2; }

void accshow::list() {
  Session& session = shell_.session;
  // While the filter is not ticked a blank account is passed, even if the drop-down still holds
  // one.
  pv::BookFilter filter{dateOf(txtfrom), dateOf(txtto), chkfilter->isChecked() ? cmbfilter->seleval() : ""};
  const bool clearing = clearingOrder();
  listing_ = pv::bookListing(session, book_, pv::listingBranch(book_, session.globals().branchcode),
                             clearing ? pv::BookOrder::ClearingDate : pv::BookOrder::AccountsDate, filter);
  // Filling the list moves its current row: the voucher to stand on is
  // taken first.
  const std::string wanted = currentKey_;
  fillList(lstbook, bookColumns(), kBookWidths, bookLines(listing_, clearing));
  const bool any = !listing_.rows.empty();
  cmdedit->setEnabled(any);
  cmddel->setEnabled(any);
  // The last row is the fallback when no voucher is remembered, or when the remembered one was
  // deleted or lies outside the period or filter. With 5 rows and no match `at` is 4; with no rows
  // it is -1.
  int at = any ? static_cast<int>(listing_.rows.size()) - 1 : -1;
  for (std::size_t i = 0; i < listing_.rows.size(); ++i)
    if (!wanted.empty() && listing_.rows[i].key == wanted) {
      at = static_cast<int>(i);
      break;
    }
  moveTo(at);
}

// An index of -1 leaves the grid alone but still reaches rowChosen, which blanks the panel for an
// empty listing. The direct call also covers a move to the row that is already current, without
// relying on the grid to report it.
void accshow::moveTo(int index) {
  if (index >= 0) lstbook->list1->setCurrentRowIndex(index);
  rowChosen();
}

// Returns a copy, so a caller can go on using its row after list() has replaced listing_. An index
// outside listing_, as with no current row, gives std::nullopt.
std::optional<pv::BookRow> accshow::chosen() const {
  const int i = lstbook->list1->currentRowIndex();
  if (i < 0 || static_cast<std::size_t>(i) >= listing_.rows.size()) return std::nullopt;
  return listing_.rows[static_cast<std::size_t>(i)];
}

// What the previous voucher left in the panel and the contra notice is cleared before the early
// return, so an empty list shows no old values. currentKey_ is kept in that case: when a filter
// that hid all rows is lifted, list() finds the voucher again.
void accshow::rowChosen() {
  const auto row = chosen();
  for (auto& [caption, value] : panel) value->setText("");
  blink_.stop();
  lblcontra->setStyleSheet("color: transparent;");
  if (!row) return;
  currentKey_ = row->key;
  Session& session = shell_.session;
  engine::Table& tcbl = pa::companyTable(session, "tcbl");
  engine::TablePlace keep(tcbl);
  tcbl.go(row->recno);
  const engine::Record r = tcbl.record();
  // The sign decides the kind: an amount below zero is a payment, zero or more a receipt. The
  // panel prints the magnitude, so only the tab text and the colour tell the two apart.
  const bool receipt = !row->amt.negative();
  pages->setTabText(0, receipt ? "Receipt" : "Payment");
  QPalette p = pgvoucher->palette();
  p.setColor(QPalette::Window, receipt ? QColor(226, 239, 226) : QColor(242, 230, 222));
  pgvoucher->setPalette(p);
  pgvoucher->setAutoFillBackground(true);
  // For an unknown caption operator[] would add a null pointer and setText would be called through
  // it, so each caption used below has to stand in kPanelCaptions.
  auto put = [&](const char* caption, const std::string& text) { panel[caption]->setText(QString::fromStdString(text)); };
  put("Date", c8toc(row->date));
  put("Number", row->number == 0 ? "" : std::to_string(row->number));
  put("Chq./DD Date", r.trimmed("vndt").empty() ? "" : c8toc(r.trimmed("vndt")));
  const std::string name = nameOf(session, "mas", row->account);
  // An account whose name cannot be found is shown by its code, so the line does not stay blank.
  put("Account", name.empty() ? row->account.str() : name);
  put("Address", nameOf(session, "mas", row->account, "add1") + " " + nameOf(session, "mas", row->account, "city"));
  const char* lines[4] = {"desa", "desb", "des3", "des4"};
  for (int k = 0; k < 4; ++k) put(("Naration " + std::to_string(k + 1)).c_str(), r.trimmed(lines[k]));
  put("Amount", row->amt.magnitude().text());
  put("Discount", pa::paiseOf(r.text("disc")).text());
  put("Interest", pa::paiseOf(r.text("intrs")).text());
  put("Bank Comm.", pa::paiseOf(r.text("commi")).text());
  put("TDS", pa::paiseOf(r.text("tds")).text());
  put("Bank Name", r.trimmed("bank"));
  put("Branch", nameOf(session, "mbrnch", row->branch));
  const std::string agent = nameOf(session, "agt", r.trimmed("f_magt"));
  const std::string shortName = nameOf(session, "agt", r.trimmed("f_magt"), "shrtnm");
  put("Agent/Sales Man", agent.empty() ? "" : agent + (shortName.empty() ? "" : " - " + shortName));
  put("Discount A/c", nameOf(session, "mas", r.trimmed("discac")));
  put("TDS A/c", nameOf(session, "mas", r.trimmed("tdsac")));
  // A voucher without a clearing date offers today's, which "Set" then passes on unless the box is
  // changed first. Choosing another row overwrites a date typed but not yet set.
  if (bank_) txtclrdate->setValue(Value::date(row->clearingDate.empty() ? Date::today().stored() : row->clearingDate.str()));
  // The account is a book's own, for example 001BBB, so the voucher runs between two books. A zero
  // amount does not start the notice.
  if (row->account.size() == 6 && row->account.substr(3) == "BBB" && !row->amt.isZero()) blink_.start();
  // The find boxes follow the chosen row; a date find started without typing therefore goes to the
  // first listed row of this same date.
  txtfinddate->setValue(Value::date(row->date));
  txtfindno->setText(row->number == 0 ? "" : QString::number(row->number));
}

// Packs what the entry screens need; a new voucher gets a blank key even if one is passed. onSaved
// captures `this`, so the call must not be used after the browser is gone. It stores the saved key
// before listing, which makes list() stand on that voucher.
VoucherCall accshow::call(bool adding, const std::string& key, bool receipt) {
  VoucherCall c;
  c.book = book_;
  c.key = adding ? std::string() : trimmed(key);
  c.receipt = receipt;
  c.fromBrowser = true;
  c.onSaved = [this](const std::string& saved) {
    currentKey_ = saved;
    list();
  };
  return c;
}

// Shows the refusal itself, so a caller only has to return on true. The icon hangs on the exact
// title "ORV::Info", with two colons; any other title gets the stop sign.
bool accshow::refused(pv::BookAction action, const pv::BookRow& row) {
  const auto refusal = pv::actionRefusal(action, row, book_, shell_.company.ACCTLOCKDT);
  if (!refusal) return false;
  shell_.session.ui().message(refusal->message, refusal->title,
                              refusal->title == "ORV::Info" ? MsgIcon::Information : MsgIcon::Stop);
  return true;
}

void accshow::add() {
  Session& session = shell_.session;
  if (!data::getrights(session, shell_.company.usercd, menuId(), "136")) return;
  // Only a cash book of bktype 1 goes straight to the entry screen; the others pass through the
  // mode screen first.
  if (openBook_) openEntry(call(true, "", true));
  else openEntryMode(call(true, "", true));
  list();
  lstbook->list1->setFocus();
}

void accshow::edit() {
  const auto row = chosen();
  if (!row) return;
  if (!data::getrights(shell_.session, shell_.company.usercd, menuId(), "146")) return;
  if (refused(pv::BookAction::Edit, *row)) return;
  // Receipt or payment is taken from the sign of the listed amount, by the same rule as the tab
  // text in rowChosen.
  openEntry(call(false, row->key, !row->amt.negative()));
  list();
  lstbook->list1->setFocus();
}

void accshow::del() {
  const auto row = chosen();
  if (!row) return;
  Session& session = shell_.session;
  if (!data::getrights(session, shell_.company.usercd, menuId(), "1")) return;
  if (refused(pv::BookAction::Delete, *row)) return;
  if (!session.ui().question("Are Sure to Delete Entry", "ORV:Report", false)) return;
  // A refused deletion is reported and the list is still read again. After a successful one the
  // old key is no longer found, so list() falls back to the last row.
  const pv::VoucherSave s = pv::deleteVoucher(session, book_, trimmed(row->key), menuId());
  if (!s.saved()) session.ui().message(s.refusal, "ORV:Error", MsgIcon::Stop);
  list();
  lstbook->list1->setFocus();
}

void accshow::setClearing() {
  const auto row = chosen();
  if (!row || !bank_) return;
  Session& session = shell_.session;
  // Writing the bank's date changes the voucher: the edit right.
  if (!data::getrights(session, shell_.company.usercd, menuId(), "146")) return;
  if (refused(pv::BookAction::SetClearing, *row)) return;
  // The box is read before list() runs, because rowChosen then refills it from the voucher as
  // stored.
  if (const auto refusal = pv::setClearingDate(session, book_, row->key, dateOf(txtclrdate), shell_.company.ACCTLOCKDT))
    session.ui().message(refusal->message, refusal->title, MsgIcon::Stop);
  list();
  lstbook->list1->setFocus();
}

void accshow::print() {
  const auto row = chosen();
  if (!row || refused(pv::BookAction::Print, *row)) return;
  (void)pv::printVoucher(shell_.session, book_, row->recno);
}

void accshow::negative() {
  const auto row = chosen();
  // The row itself is not used, since the whole book is passed on; it only has to exist, so an
  // empty listing opens nothing.
  if (bank_ || !row) return;
  openNegative(book_);
}

// Searches only the rows now listed, so a voucher outside the period or the filter is reported as
// not found. It compares the voucher date even when the list runs by clearing date, and stops at
// the first match.
bool accshow::findDate() {
  const std::string date = dateOf(txtfinddate);
  for (std::size_t i = 0; i < listing_.rows.size(); ++i)
    if (listing_.rows[i].date == date) {
      moveTo(static_cast<int>(i));
      lstbook->list1->setFocus();
      return true;
    }
  shell_.session.ui().message("Date Not Found", "ORV:Error", MsgIcon::Stop);
  return false;
}

bool accshow::findNumber() {
  const std::string typed = trimmed(txtfindno->text().toStdString());
  if (typed.empty()) return false;
  const auto n = pv::numberField(typed);
  // When the typed text gives no number, `n` is empty and the loop does not start, so the text
  // ends in the same message as a number that is not listed. A blank box has already returned
  // without one.
  for (std::size_t i = 0; n && i < listing_.rows.size(); ++i)
    if (listing_.rows[i].number == *n) {
      moveTo(static_cast<int>(i));
      lstbook->list1->setFocus();
      return true;
    }
  shell_.session.ui().message("V.No/Chq./D.D Not Found", "ORV:Error", MsgIcon::Stop);
  return false;
}

void accshow::ledgerToggle() {
  // isHidden() tells whether the box itself was hidden; isVisible() would also be false while
  // another tab is in front.
  const bool show = ledgerbox->isHidden();
  ledgerbox->setVisible(show);
  cmdarrow->setText(show ? "<<" : ">>");
  if (!show) return;
  // With no row chosen the list keeps its earlier account, and ledgerView shows that one, or an
  // empty ledger if there is none.
  if (const auto row = chosen()) cmbledacc->setSeleval(row->account);
  ledgerView();
  cmbledacc->setFocus();
}

void accshow::ledgerView() {
  pa::LedgerScope scope;
  scope.account = cmbledacc->seleval();
  scope.from = dateOf(txtledfrom);
  scope.to = dateOf(txtledto);
  scope.branch = shell_.session.globals().branchcode;
  std::vector<std::vector<std::string>> rows;
  // Without an account the headings and lines are emptied, so the ledger of an earlier account
  // does not stay on view.
  if (scope.account.empty()) {
    lblopening->setText("");
    lblclosing->setText("");
    fillList(lstledger, {"Date", "Partidulars", "Debit", "Credit", "Balance", "C/D"}, "75,250,95,95,100,20", rows);
    return;
  }
  // Worked out in memory: the shared ledger rows are not written.
  const pa::AccountLedger l = pa::accountLedger(shell_.session, scope);
  // Balances below zero are debits. One of minus 1500 is shown as its magnitude with Dr, while
  // zero gets Cr.
  auto side = [](const Amount& a) { return a.magnitude().text() + (a.negative() ? " Dr" : " Cr"); };
  lblopening->setText(QString::fromStdString("Opening " + side(l.opening)));
  lblclosing->setText(QString::fromStdString("Closing " + side(l.closing)));
  // Each amount fills one of the two columns: a negative one goes to Debit without its sign, any
  // other to Credit. The running balance also loses its sign, which the last column gives back as
  // D or C.
  for (const pa::LedgerLine& line : l.lines)
    rows.push_back({c8toc8(line.date), line.desa, line.amt.negative() ? line.amt.magnitude().text() : "",
                    line.amt.negative() ? "" : line.amt.text(), line.bal.magnitude().text(),
                    line.bal.negative() ? "D" : "C"});
  fillList(lstledger, {"Date", "Partidulars", "Debit", "Credit", "Balance", "C/D"}, "75,250,95,95,100,20", rows);
}

// The function keys return even when their button is disabled or the book is a cash book, so they
// are not passed on to QDialog. The isEnabled() tests make F3 and F4 follow list(), which disables
// both buttons for an empty listing.
void accshow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      reject();
      return;
    case Qt::Key_F2:
      if (cmdadd->isEnabled()) add();
      return;
    case Qt::Key_F3:
      if (cmdedit->isEnabled()) edit();
      return;
    case Qt::Key_F4:
      if (cmddel->isEnabled()) del();
      return;
    case Qt::Key_F10:
      if (bank_) txtclrdate->setFocus();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void openaccshow(Shell& shell, const std::string& book) {
  // A local object, destroyed when this function returns, so the callbacks that captured it must
  // not be kept beyond runModal.
  accshow screen(shell, book);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::acc
