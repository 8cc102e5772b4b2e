/*
 * Runs the dialog that enters one receipt or payment voucher and hands the finished figures to
 * pv::saveVoucher. The constructor builds the boxes and connects their events, then prepare()
 * fills them from the last similar voucher or from the one being edited. accountChosen() decides
 * whether the account is contra or bill-wise, and those flags drive what is enabled. For a
 * bill-wise account Save stays disabled until adjustBills() has run, because save() passes on the
 * results held in adjusted_ and work_. The first narration line is kept both as typed and as
 * built, so that it can be rebuilt at each change.
 */
#include "forms/acc/accshowadd.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QApplication>

#include "engine/query.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/workspace.h"
#include "forms/acc/account_lists.h"
#include "forms/acc/accbilldue.h"
#include "forms/acc/installmentview.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "lib/globals.h"
#include "programs/posting/posting_keys.h"
#include "programs/vouchers/voucher_fields.h"
#include "programs/vouchers/voucher_save.h"

namespace orv::forms::acc {

namespace pv = programs::vouchers;
using engine::Field;
using engine::Value;

namespace {

// Gives an owned string, so the result may be kept after the source text is gone.
std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }


// What the screen needs of a book's row in bk. The defaults stand when the table is not open or
// the code is not found.
struct BookFacts {
  std::string name, shortName;
  bool openBook = false;
};

BookFacts bookOf(Session& session, const std::string& code) {
  BookFacts f;
  engine::Table* bk = session.workspace().byAlias("bk");
  if (bk == nullptr) return f;
  // The place is taken before the order and the record position change. The other table scans here
  // keep the same sequence, as the open table belongs to the whole workspace.
  engine::TablePlace keep(*bk);
  bk->setOrder("");
  for (bk->goTop(); !bk->eof(); bk->skip())
    if (bk->record().trimmed("code") == code) {
      f.name = bk->record().trimmed("name");
      f.shortName = bk->record().trimmed("shrtnm");
      f.openBook = bk->record().number("bktype") == 1;
    }
  return f;
}

// The last voucher of the kind in the book (cash books: of the branch):
// its date and narration propose the new voucher's.
std::optional<pv::StoredVoucher> lastOfKind(Session& session, const std::string& book, bool receipt,
                                            const std::string& branch) {
  engine::Table* tcbl = session.workspace().byAlias("tcbl");
  if (tcbl == nullptr) return std::nullopt;
  engine::TablePlace keep(*tcbl);
  tcbl->setOrder("");
  std::string bestDate, bestKey;
  for (tcbl->goTop(); !tcbl->eof(); tcbl->skip()) {
    const engine::Record r = tcbl->record();
    if (r.trimmed("f_mbook") != book) continue;
    // Only a book whose code begins with C is narrowed to the branch; in other books a voucher
    // counts whatever its branch.
    if (book[0] == 'C' && r.trimmed("f_mbrnch") != branch) continue;
    const std::string key = r.text("unq");
    // Rows without a key cannot be read back as a voucher, and contra rows, whose account is
    // itself a book, are not used as a proposal.
    if (key.empty() || key[0] == ' ' || bookAccount(r.trimmed("f_mas"))) continue;
    if (!r.trimmed("pstunq").empty()) continue;  // posted by another entry
    // The sign tells the kind: below zero is a payment. When a receipt is sought, -500.00 gives
    // true == true and is skipped; when a payment is sought, it gives true == false and stays.
    if (Amount::ofStored(r.text("amt")).negative() == receipt) continue;
    // With >= a row of the same date replaces the earlier find, so of two vouchers on one day the
    // one met later in the scan wins.
    if (r.trimmed("date") >= bestDate) {
      bestDate = r.trimmed("date");
      bestKey = r.trimmed("unq");
    }
  }
  if (bestKey.empty()) return std::nullopt;
  return pv::readVoucher(session, book, bestKey);
}

}  // namespace

accshowadd::accshowadd(Shell& shell, const VoucherCall& call)
    : shell_(shell), ctx_(shell.session, shell.company, "ACCSHOWADD.SCX"), call_(call) {
  setObjectName("accshowadd");
  ctx_.attach(this);
  setModal(true);
  // A blank key and "...." both mean a new voucher. key_ is then empty, and save() passes it on
  // like that.
  adding_ = trimmed(call.key).empty() || call.key == "....";
  key_ = adding_ ? std::string() : trimmed(call.key);
  bank_ = pv::isBankBook(call.book);
  receipt_ = call.receipt;
  openBillToBill = [this](pv::BillWork& w) { openaccbilldue(shell_, w); };
  openInstalments = [this](const std::string& account, const std::string& key) {
    openinstallmentview(shell_, account, key);
  };
  const BookFacts book = bookOf(shell.session, call.book);

  auto* box = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  int row = 0;
  auto label = [&](const char* name, const char* caption, int r, int c) {
    auto* l = new controls::lbl(this, name, caption);
    grid->addWidget(l, r, c);
    return l;
  };
  auto textBox = [&](const char* name, int bytes, int width) {
    auto* t = new controls::txt(this, name);
    t->setMaxLength(bytes);
    if (width > 0) t->setMaximumWidth(width);
    return t;
  };
  label("lbldate", "Date", row, 0);
  txtdate = new controls::txt(this, "txtdate", controls::txt::Kind::Date);
  txtdate->setMaximumWidth(110);
  grid->addWidget(txtdate, row, 1);
  lblvn = label("lblvn", bank_ ? "Chq./DD No." : "Voucher No.", row, 2);
  txtvn = textBox("txtvn", 7, 90);
  grid->addWidget(txtvn, row, 3);
  label("lblvndt", "Chq./DD Date", row, 4)->setVisible(bank_);
  txtvndt = new controls::txt(this, "txtvndt", controls::txt::Kind::Date);
  txtvndt->datecheck = false;
  txtvndt->setMaximumWidth(110);
  txtvndt->setVisible(bank_);
  grid->addWidget(txtvndt, row, 5);
  kindbox = new QWidget(this);
  kindbox->setObjectName("optkind");
  auto* kinds = new QHBoxLayout(kindbox);
  kinds->setContentsMargins(0, 0, 0, 0);
  optkind = new QButtonGroup(this);
  auto* rec = new QRadioButton("RECEIPT", kindbox);
  auto* pay = new QRadioButton("PAYMENT", kindbox);
  rec->setObjectName("optreceipt");
  pay->setObjectName("optpayment");
  // The ids 1 and 2 are relied on by the idClicked handler and by prepare(); change them together.
  optkind->addButton(rec, 1);
  optkind->addButton(pay, 2);
  kinds->addWidget(rec);
  kinds->addWidget(pay);
  grid->addWidget(kindbox, row, 6, 1, 2);
  ++row;

  label("lblaccount", "Account", row, 0);
  cmbaccount = new controls::dropdownlst(this, "cmbaccount");
  // Captured by value below, since the list can call its source long after the constructor has
  // returned.
  const std::string own = trimmed(call.book) + "BBB";
  cmbaccount->source = [own](Session& s) { return accountsByName(s, own, false); };
  cmbaccount->ialias = "cvchaccount";
  cmbaccount->cols = 3;
  cmbaccount->colwidth = "250,150,100";
  cmbaccount->invokemaster = true;
  cmbaccount->invokealias = "acc";
  cmbaccount->setMinimumWidth(420);
  cmbaccount->setSourcetype(3);
  grid->addWidget(cmbaccount, row, 1, 1, 4);
  lblcontra = new controls::lbl(this, "lblcontra", "Contra Entry");
  grid->addWidget(lblcontra, row, 5);
  ++row;
  lbladdress = new controls::lbl(this, "lbladdress", "");
  grid->addWidget(lbladdress, row, 1, 1, 4);
  lblbalance = new controls::lbl(this, "lblbalance", "Current Balance of Account");
  grid->addWidget(lblbalance, row, 5, 1, 3);
  ++row;

  label("lblnar", "Naration", row, 0);
  // Two boxes to a grid row: i = 0 and 1 go to columns 1 and 3 of this row, i = 2 and 3 to the
  // same columns of the next. The object names count from 1, the array from 0.
  for (int i = 0; i < 4; ++i) {
    txtnar[i] = textBox(QString("txtnar%1").arg(i + 1).toStdString().c_str(), 30, 0);
    grid->addWidget(txtnar[i], row + i / 2, 1 + (i % 2) * 2, 1, 2);
  }
  row += 2;

  // The narration master and the agents, when the settings put them in use.
  lblnarlist = label("lblnarlist", "Naration List", row, 0);
  cmbnar = new controls::dropdownlst(this, "cmbnar");
  cmbnar->source = [](Session& s) {
    engine::Table* nar = s.workspace().byAlias("nar");
    // A table that is not open is an error for this list and for the agents, while the branch list
    // below just stays empty.
    if (nar == nullptr) throw engine::UsageError("table nar (mnar) is not open");
    return engine::query::orderBy(
        *nar, [](const engine::Record& r) { return r.text("name"); }, false, {}, {"name", "code"});
  };
  cmbnar->ialias = "cvchnar";
  cmbnar->cols = 1;
  cmbnar->colwidth = "250";
  cmbnar->setMinimumWidth(260);
  cmbnar->setSourcetype(3);
  grid->addWidget(cmbnar, row, 1, 1, 2);
  lblagent = label("lblagent", "Agent/Sales Man", row, 3);
  cmbagent = new controls::dropdownlst(this, "cmbagent");
  cmbagent->source = [](Session& s) {
    engine::Table* agt = s.workspace().byAlias("agt");
    if (agt == nullptr) throw engine::UsageError("table agt (magt) is not open");
    return engine::query::orderBy(
        *agt, [](const engine::Record& r) { return r.text("name"); }, false, {}, {"name", "shrtnm", "code"});
  };
  cmbagent->ialias = "cvchagent";
  cmbagent->cols = 2;
  cmbagent->colwidth = "200,60";
  cmbagent->setMinimumWidth(260);
  cmbagent->setSourcetype(3);
  grid->addWidget(cmbagent, row, 4, 1, 3);
  const bool narrations = shell.company.NARINCSBNK, agents = shell.company.AGTINCSBNK;
  // The lists are created even when the settings hide them, so prepare() and the handlers can use
  // them without null checks.
  lblnarlist->setVisible(narrations);
  cmbnar->setVisible(narrations);
  lblagent->setVisible(agents);
  cmbagent->setVisible(agents);
  ++row;

  auto amountBox = [&](const char* name, const char* caption, int r, int c) {
    // Skipping the first three letters turns "txtamt" into "lblamt", so the names passed in must
    // begin with a three-letter prefix.
    label((std::string("lbl") + (name + 3)).c_str(), caption, r, c);
    auto* t = textBox(name, 13, 130);
    grid->addWidget(t, r, c + 1);
    return t;
  };
  txtamt = amountBox("txtamt", "Amount", row, 0);
  txtdisc = amountBox("txtdisc", "Discount", row, 2);
  txtintr = amountBox("txtintr", "Interest", row, 4);
  ++row;
  txtcomm = amountBox("txtcomm", "Bank Comm.", row, 0);
  txttds = amountBox("txttds", "TDS", row, 2);
  label("lblbank", "Bank Name", row, 4)->setVisible(bank_);
  txtbank = textBox("txtbank", 30, 200);
  txtbank->setVisible(bank_);
  grid->addWidget(txtbank, row, 5, 1, 2);
  ++row;

  auto accountList = [&](const char* name, const char* alias) {
    auto* l = new controls::dropdownlst(this, name);
    l->source = [](Session& s) { return accountsByName(s, "", true); };
    l->ialias = alias;
    l->cols = 1;
    l->colwidth = "250";
    l->setMinimumWidth(260);
    l->setSourcetype(3);
    return l;
  };
  label("lblbranch", "Branch", row, 0)->setVisible(bank_);
  cmbbranch = new controls::dropdownlst(this, "cmbbranch");
  cmbbranch->source = [](Session& s) {
    auto out = std::make_unique<engine::Cursor>(std::vector<Field>{{"name", 'C', 30, 0}, {"code", 'C', 6, 0}}, "vchbranch");
    if (engine::Table* b = s.workspace().byAlias("mbrnch")) {
      std::vector<std::pair<std::string, std::string>> rows;
      engine::TablePlace keep(*b);
      b->setOrder("");
      for (b->goTop(); !b->eof(); b->skip()) rows.emplace_back(b->record().trimmed("name"), b->record().trimmed("code"));
      // Pairs compare by name first and then by code, so branches of the same name come in code
      // order.
      std::stable_sort(rows.begin(), rows.end());
      for (const auto& [name, code] : rows) out->appendRecord({{"name", Value(name)}, {"code", Value(code)}});
    }
    out->goTop();
    return out;
  };
  cmbbranch->ialias = "cvchbranch";
  cmbbranch->colwidth = "250";
  cmbbranch->setMinimumWidth(260);
  cmbbranch->setSourcetype(3);
  cmbbranch->setVisible(bank_);
  grid->addWidget(cmbbranch, row, 1, 1, 2);
  ++row;
  label("lbldiscac", "Discount A/c", row, 0);
  cmbdiscac = accountList("cmbdiscac", "cvchdiscac");
  grid->addWidget(cmbdiscac, row, 1, 1, 2);
  label("lbltdsac", "TDS A/c", row, 3);
  cmbtdsac = accountList("cmbtdsac", "cvchtdsac");
  grid->addWidget(cmbtdsac, row, 4, 1, 3);
  ++row;
  grid->setColumnStretch(8, 1);
  box->addLayout(grid);

  auto* buttons = new QHBoxLayout;
  cmdadjust = new controls::btn(this, "cmdadjust", "&Adjust Bill To Bill");
  cmdsave = new controls::btn(this, "cmdsave", "&Save");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  buttons->addWidget(cmdadjust);
  buttons->addStretch();
  buttons->addWidget(cmdsave);
  buttons->addWidget(cmdexit);
  box->addLayout(buttons);
  box->addStretch();

  cmbaccount->interchange = [this] { accountChosen(); };
  // Leaving the narration list copies its text into the first line.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    // The list's own box, its child widgets and its drop-down all count as inside, so moving
    // between them is not taken for leaving.
    auto inside = [this](QWidget* w) {
      return w != nullptr && (w == cmbnar || cmbnar->isAncestorOf(w) || w == cmbnar->List1.data());
    };
    if (inside(old) && !inside(now) && cmbnar->isVisible()) narrationLeft();
  });
  cmbagent->interchange = [this] { numberLeft(); };
  // The blinking notice of a contra voucher.
  blink_.setInterval(500);
  // Only the colour changes; the label keeps its place in the layout, so nothing around it moves
  // while it blinks.
  connect(&blink_, &QTimer::timeout, this, [this] {
    blinkOn_ = !blinkOn_;
    lblcontra->setStyleSheet(blinkOn_ ? "color: rgb(200,0,0);" : "color: transparent;");
  });
  for (controls::txt* t : {txtvn, txtvndt, txtbank}) t->lostevent = [this] { numberLeft(); };
  // Text equal to the built line is not taken as typed. Otherwise merely passing through the box
  // would make the built line the base of the next one, and its number would be added again.
  txtnar[0]->lostevent = [this] {
    const std::string now = txtnar[0]->text().toStdString();
    if (now != generated_) typedLine_ = now;
  };
  txtdisc->lostevent = [this] { discountLeft(); };
  txttds->lostevent = [this] { tdsLeft(); };
  connect(optkind, &QButtonGroup::idClicked, this, [this](int id) {
    // receipt_ has to change first: both the caption and the commission box's state are worked out
    // from it.
    receipt_ = id == 1;
    setCaption();
    enableAmounts();
  });
  connect(cmdadjust, &QPushButton::clicked, this, [this] { adjustBills(); });
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  // Exit, Escape and a finished save all end in accept(), so the dialog's result does not tell
  // whether a voucher was written; savedKey() does.
  connect(cmdexit, &QPushButton::clicked, this, [this] { accept(); });

  // When editing, the kind is shown for each book. When adding, it is offered only in a book that
  // is not a bank book and has bktype 1; elsewhere the kind given by the caller stands.
  kindbox->setVisible(!adding_ || (!bank_ && book.openBook));
  // Comes after the widgets and their handlers are in place, because prepare() writes to the boxes
  // and ends by calling accountChosen().
  prepare();
  resize(980, 430);
  txtdate->setFocus();
}

// Title and background both follow receipt_, so this must run after each change of it, as
// prepare() and the kind buttons do.
void accshowadd::setCaption() {
  const BookFacts book = bookOf(shell_.session, call_.book);
  setWindowTitle(QString::fromStdString(std::string(receipt_ ? "RECEIPT " : "PAYMEN ") + "VOUCHER" +
                                        (adding_ ? " ADDITION" : " MODIFICATION") + " in book (" + book.name + ")"));
  QPalette p = palette();
  p.setColor(QPalette::Window, receipt_ ? QColor(226, 239, 226) : QColor(242, 230, 222));
  setPalette(p);
  setAutoFillBackground(true);
}

// Brings the screen to its starting state, at opening and again for the next voucher in add mode.
// accountChosen() comes last because it reads the account and the date set here and settles which
// boxes are enabled.
void accshowadd::prepare() {
  const std::string branch = shell_.session.globals().branchcode;
  for (controls::txt* t : {txtamt, txtdisc, txtintr, txtcomm, txttds}) t->setText("0.00");
  work_.reset();
  adjusted_.reset();
  chosen_.clear();
  if (adding_) {
    // Read before the box is overwritten. After a cash receipt saved as 41 the box still holds 41,
    // so 42 is proposed; at the first opening, or for the other kinds, the number starts at 0.
    const std::string lastNumber = txtvn->text().toStdString();
    if (const auto last = lastOfKind(shell_.session, call_.book, receipt_, branch)) {
      txtdate->setValue(Value::date(last->date));
      for (int i = 0; i < 4; ++i) txtnar[i]->setText(QString::fromStdString(last->narration[i]));
    }
    // After a save a cash receipt or a bank payment proposes the next number.
    const bool next = !savedKey_.empty() && ((!bank_ && receipt_) || (bank_ && !receipt_));
    const auto n = pv::numberField(lastNumber);
    txtvn->setText(next && n ? QString::number(*n + 1) : QString("0"));
    txtvndt->setValue(Value::date(""));
    txtbank->setText(bank_ && !receipt_ ? QString::fromStdString(bookOf(shell_.session, call_.book).shortName) : "");
    cmbaccount->setSelevalNew();
    cmbagent->setSelevalNew();
    cmbbranch->setSeleval(branch);
    clearingDate_.clear();
    // The proposed line becomes the base for building, and the cleared generated_ marks that
    // nothing has been built on it yet.
    typedLine_ = txtnar[0]->text().toStdString();
    generated_.clear();
  } else if (const auto v = pv::readVoucher(shell_.session, call_.book, key_)) {
    receipt_ = v->receipt;
    txtdate->setValue(Value::date(v->date));
    txtvn->setText(QString::number(v->number));
    txtvndt->setValue(Value::date(v->chequeDate));
    for (int i = 0; i < 4; ++i) txtnar[i]->setText(QString::fromStdString(v->narration[i]));
    txtamt->setText(QString::fromStdString(v->amount.text()));
    txtdisc->setText(QString::fromStdString(v->discount.text()));
    txtintr->setText(QString::fromStdString(v->interest.text()));
    txtcomm->setText(QString::fromStdString(v->commission.text()));
    txttds->setText(QString::fromStdString(v->tds.text()));
    txtbank->setText(QString::fromStdString(v->bank));
    // The screen has no box for the clearing date. It is kept here so that save() can pass it back
    // with an edited voucher.
    clearingDate_ = v->clearingDate;
    cmbbranch->setSeleval(v->branch);
    cmbaccount->setSeleval(v->account);
    cmbagent->setSeleval(v->agent);
    // The two accounts are set only when the voucher has them, which leaves the discount list free
    // for the company's default below.
    if (!v->tdsAccount.empty()) cmbtdsac->setSeleval(v->tdsAccount);
    if (!v->discountAccount.empty()) cmbdiscac->setSeleval(v->discountAccount);
    typedLine_ = v->narration[0];
  }
  // The default fills only an empty choice, so a discount account stored with the voucher is not
  // replaced.
  if (!cmbdiscac->notFound() && cmbdiscac->seleval().empty() && !shell_.company.cddisc.empty())
    cmbdiscac->setSeleval(shell_.company.cddisc);
  // setChecked() does not emit idClicked, so the handler above does not run and the caption has to
  // be set here.
  optkind->button(receipt_ ? 1 : 2)->setChecked(true);
  setCaption();
  accountChosen();
}

// Works out everything that depends on the account: the contra notice, the address, the balance
// and whether bills must be adjusted. It also runs without a user's choice, at the end of
// prepare().
void accshowadd::accountChosen() {
  const std::string code = cmbaccount->seleval();
  contra_ = bookAccount(code);
  if (contra_) {
    // A running timer is left alone, since start() would restart its interval.
    if (!blink_.isActive()) blink_.start();
  } else {
    blink_.stop();
    lblcontra->setStyleSheet("color: transparent;");
  }
  bool outvw = false;
  std::string address;
  if (engine::Table* mas = shell_.session.workspace().byAlias("mas")) {
    engine::TablePlace keep(*mas);
    mas->setOrder("");
    for (mas->goTop(); !mas->eof(); mas->skip())
      if (mas->record().trimmed("code") == code) {
        outvw = mas->record().logical("outvw");
        address = mas->record().trimmed("add1") + "  " + mas->record().trimmed("city") + "  " +
                  mas->record().trimmed("con_prsn");
      }
  }
  lbladdress->setText(QString::fromStdString(address));
  // Bills are spread by hand only if the company does not use FIFO, the account has outvw set and
  // it is not a contra; all three must hold.
  billWise_ = !shell_.company.FIFO && outvw && !contra_;
  // Leaving the list with the same account keeps the adjustment already made. Only a real change
  // drops it, because the work belongs to the former account's bills.
  if (code != chosen_) {
    // Another account: a new work table, and a new adjustment.
    chosen_ = code;
    work_.reset();
    adjusted_.reset();
  }
  cmdadjust->setEnabled(billWise_);
  // An account that is not bill-wise can be saved at once; a bill-wise one waits for adjustBills()
  // to set adjusted_.
  cmdsave->setEnabled(!billWise_ || adjusted_.has_value());
  const Amount balance = pv::currentBalance(shell_.session, code, shell_.session.globals().branchcode,
                                            txtdate->value().asText());
  lblbalance->setText(QString::fromStdString("Current Balance of Account " + pv::balanceCaption(balance)));
  enableAmounts();
}

// Must be called again after a change of kind, account, adjustment, discount or TDS, as it depends
// on all of them. It matters beyond the display: save() writes zero for most disabled amount
// boxes.
void accshowadd::enableAmounts() {
  const bool adjustedFigures = billWise_ && adjusted_.has_value();
  // After a bill-wise adjustment these three figures are totals of the bills, so they are locked
  // against typing that would part them from the settlements.
  for (controls::txt* t : {txtdisc, txtintr, txttds}) t->setEnabled(!contra_ && !adjustedFigures);
  txtcomm->setEnabled(bank_ && !receipt_ && !contra_);
  // An amount that cannot be read counts as zero here and leaves the account list disabled; the
  // refusal comes only at the save.
  cmbdiscac->setEnabled(!contra_ && shell_.company.DISCINCBJ && amountOf(txtdisc).value_or(Amount()).isZero() == false);
  cmbtdsac->setEnabled(!contra_ && !amountOf(txttds).value_or(Amount()).isZero());
}

std::optional<Amount> accshowadd::amountOf(controls::txt* box) { return pv::amountField(box->text().toStdString()); }

// Builds the first narration line from typedLine_ and not from the box, so repeated calls replace
// the number, cheque details and agent instead of piling them up. An edited voucher keeps its
// stored line.
void accshowadd::numberLeft() {
  if (!adding_) return;
  const auto n = pv::numberField(txtvn->text().toStdString());
  if (!n) return;  // told at the save
  generated_ = pv::firstNarrationLine(typedLine_, bank_, *n, txtbank->text().toStdString(),
                                      txtvndt->value().asText(), agentShortName());
  txtnar[0]->setText(QString::fromStdString(generated_));
}

// False also stands for no account, an unknown code or a table that is not open, so the caller
// simply shows no instalments.
bool accshowadd::instalmentAccount(const std::string& code) {
  engine::Table* mas = shell_.session.workspace().byAlias("mas");
  if (mas == nullptr || code.empty()) return false;
  engine::TablePlace keep(*mas);
  mas->setOrder("");
  for (mas->goTop(); !mas->eof(); mas->skip())
    if (mas->record().trimmed("code") == code) return mas->record().logical("instac");
  return false;
}

// An empty result means there is no agent to add to the narration: agents not in use, none chosen,
// or the code not found.
std::string accshowadd::agentShortName() {
  if (!shell_.company.AGTINCSBNK) return {};
  const std::string code = cmbagent->seleval();
  engine::Table* agt = shell_.session.workspace().byAlias("agt");
  if (agt == nullptr || code.empty()) return {};
  engine::TablePlace keep(*agt);
  agt->setOrder("");
  for (agt->goTop(); !agt->eof(); agt->skip())
    if (agt->record().trimmed("code") == code) return agt->record().trimmed("shrtnm");
  return {};
}

void accshowadd::narrationLeft() {
  if (!adding_) return;  // editing copies nothing
  const std::string code = cmbnar->seleval();
  engine::Table* nar = shell_.session.workspace().byAlias("nar");
  if (nar == nullptr || code.empty()) return;
  engine::TablePlace keep(*nar);
  nar->setOrder("");
  for (nar->goTop(); !nar->eof(); nar->skip())
    if (nar->record().trimmed("code") == code) {
      // The list's text replaces the typed base and is shown first, so it stays in the box even if
      // numberLeft() returns early on an unreadable number.
      typedLine_ = nar->record().trimmed("name");
      txtnar[0]->setText(QString::fromStdString(typedLine_));
      generated_.clear();
      numberLeft();
      txtnar[0]->setFocus();
      return;
    }
}

// A discount going to or from zero switches its account list on or off, and TDS does the same for
// its own list.
void accshowadd::discountLeft() { enableAmounts(); }
void accshowadd::tdsLeft() { enableAmounts(); }

void accshowadd::error(const std::string& message, QWidget* focus, const char* title) {
  shell_.session.ui().message(message, title, MsgIcon::Stop);
  if (focus != nullptr) focus->setFocus();
}

// Fixes the amount to be spread and, for a bill-wise account, opens the bills on it. Each path
// that gets past the amount check enables Save.
void accshowadd::adjustBills() {
  const auto A = amountOf(txtamt);
  const auto K = amountOf(txtcomm);
  if (!A || !K) {
    error(pv::kAmountRefusal, !A ? txtamt : txtcomm);
    return;
  }
  // The commission is taken off only where its box is enabled, in a bank payment that is not a
  // contra: 1000.00 with a commission of 25.00 leaves 975.00 to spread.
  const Amount spread = *A - (txtcomm->isEnabled() ? *K : Amount());
  const std::string account = cmbaccount->seleval();
  // Set even when no bills are opened, so a zero spread counts as adjusted too.
  adjusted_ = spread;
  if (!spread.isZero() && billWise_) {
    // Work on the same account is kept and only told the new amount. The bills are read again
    // after a change of account or once the work was dropped.
    if (!work_ || workAccount_ != account) {
      pv::BillWorkRequest r;
      r.receipt = receipt_;
      r.amount = spread;
      r.account = account;
      r.adding = adding_;
      // An edited voucher is named to the bill work by its full document key; a new one has none
      // yet and passes an empty key.
      r.voucherKey = adding_ ? std::string() : programs::posting::documentKey(call_.book, key_);
      r.branch = shell_.session.globals().branchcode;
      work_ = pv::BillWork::read(shell_.session, r);
      workAccount_ = account;
    } else {
      work_->setAmount(spread);
    }
    // The totals are read straight after this call, so whatever is put into openBillToBill must
    // have finished with the work when it returns.
    openBillToBill(*work_);
    txtdisc->setText(QString::fromStdString(work_->discountTotal().magnitude().text()));
    txtintr->setText(QString::fromStdString(work_->interestTotal().magnitude().text()));
    txttds->setText(QString::fromStdString(work_->tdsTotal().magnitude().text()));
    cmdsave->setEnabled(true);
    // Has to come before the focus moves: the TDS account list is enabled here if the total is not
    // zero, and a disabled widget cannot take the focus.
    enableAmounts();
    if (!work_->tdsTotal().isZero()) cmbtdsac->setFocus();
    else cmdsave->setFocus();
    return;
  }
  cmdsave->setEnabled(true);
  enableAmounts();
  cmdsave->setFocus();
}

// Checks the fields in screen order, gathers them into one VoucherInput and saves. Any refusal
// returns false with the dialog still open and the entries in place.
bool accshowadd::save() {
  const std::string date = trimmed(txtdate->value().asText());
  if (date.empty()) {
    error(pv::kDateRefusal, txtdate);
    return false;
  }
  const auto number = pv::numberField(txtvn->text().toStdString());
  if (!number) {
    error(pv::kNumberRefusal, txtvn);
    return false;
  }
  pv::VoucherInput in;
  const std::pair<controls::txt*, Amount*> amounts[] = {
      {txtamt, &in.amount}, {txtdisc, &in.discount}, {txtintr, &in.interest}, {txtcomm, &in.commission}, {txttds, &in.tds}};
  // Each box must hold a readable amount, even a disabled one. A disabled box is then saved as
  // zero, so a discount typed before a contra account was chosen does not count; the locked totals
  // of a bill-wise adjustment are the exception and are kept.
  for (const auto& [box, into] : amounts) {
    const auto a = amountOf(box);
    if (!a) {
      error(pv::kAmountRefusal, box);
      return false;
    }
    *into = box->isEnabled() || box == txtamt || (billWise_ && adjusted_) ? *a : Amount();
  }
  in.book = trimmed(call_.book);
  in.voucherKey = key_;
  in.receipt = receipt_;
  in.date = date;
  in.number = *number;
  in.chequeDate = bank_ ? trimmed(txtvndt->value().asText()) : std::string();
  // A bank voucher left without a cheque date takes the voucher's own date.
  if (bank_ && in.chequeDate.empty()) in.chequeDate = date;
  in.clearingDate = clearingDate_;
  in.account.code = cmbaccount->seleval();
  for (int i = 0; i < 4; ++i) in.narration[i] = txtnar[i]->text().toStdString();
  in.bankName = bank_ ? txtbank->text().toStdString() : std::string();
  // A cash book's voucher is of the working branch; a bank book's of the
  // branch chosen.
  in.branch = shell_.session.globals().branchcode;
  if (bank_ && !cmbbranch->seleval().empty()) in.branch = cmbbranch->seleval();
  in.agent = shell_.company.AGTINCSBNK ? cmbagent->seleval() : std::string();
  in.discountAccount.code = cmbdiscac->seleval();
  in.tdsAccount.code = cmbtdsac->seleval();
  // Settlements go along only with an adjustment; work_ may still be empty here, when the amount
  // to spread was zero.
  if (billWise_ && adjusted_) {
    in.adjustedAmount = adjusted_;
    if (work_) in.settlements = work_->settlements();
  }
  const pv::VoucherSave s = pv::saveVoucher(shell_.session, in, pv::voucherMenuId(in.book));
  // The refusal's wording chooses the box to return to: rfind(text, 0) == 0 tests for a beginning.
  // A message reworded in the voucher save must be changed here too, or the focus stays where it
  // was.
  if (!s.saved()) {
    QWidget* focus = nullptr;
    const char* title = "ORV:Error";
    if (s.refusal.rfind("Invalid Date", 0) == 0) {
      focus = txtdate;
      title = "ORV::Info";
    } else if (s.refusal.rfind("Zero amount", 0) == 0) {
      focus = txtamt;
    } else if (s.refusal.rfind("Please Adjust", 0) == 0) {
      focus = cmdadjust;
      // With Save disabled the only way on is through adjustBills() or another account, which
      // decide afresh whether it may be enabled.
      cmdsave->setEnabled(false);
    } else if (s.refusal.find("settled meanwhile") != std::string::npos) {
      // The bills are read again at the next adjustment.
      focus = cmdadjust;
      adjusted_.reset();
      work_.reset();
      cmdsave->setEnabled(false);
    } else if (s.refusal.rfind("error in a/c", 0) == 0) {
      focus = cmbaccount;
      title = "ORV::Error";
    }
    error(s.refusal, focus, title);
    return false;
  }
  // Drops the three characters in front of the voucher's own key; the instalment view below gets
  // the full key. It must be set before prepare(), which proposes a next number only once
  // something was saved.
  savedKey_ = s.key.substr(3);
  if (call_.onSaved) call_.onSaved(savedKey_);
  // A voucher of an instalment account shows how it was spread.
  if (!contra_ && shell_.session.workspace().byAlias("twslhr") != nullptr && instalmentAccount(in.account.code))
    openInstalments(in.account.code, s.key);
  // The screen stays open only for additions started from the browser; an edit or a single
  // addition closes it.
  if (adding_ && call_.fromBrowser) {
    prepare();
    txtdate->setFocus();
  } else {
    accept();
  }
  return true;
}

void accshowadd::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Leaves without asking, so entries not yet saved are dropped.
    accept();
    return;
  }
  // Enter on RECEIPT/PAYMENT moves on to the account, as from every box
  // (the dialog would press its default button instead).
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && kindbox->isVisible() && kindbox->isAncestorOf(focusWidget())) {
    cmbaccount->setFocus(Qt::TabFocusReason);
    return;
  }
  QDialog::keyPressEvent(event);
}

void openaccshowadd(Shell& shell, const VoucherCall& call) {
  // A local object, so runModal() must be done with the screen before this function returns.
  accshowadd screen(shell, call);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::acc
