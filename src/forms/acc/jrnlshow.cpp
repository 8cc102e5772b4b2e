/*
 * Browses the journal lines of the working branch and starts the work on their vouchers. readList
 * loads lines_ and fills the grid in the same order, so currentRow can turn a grid row into an
 * index that the details, edit, delete and ledger code share. Adding, editing and deleting check
 * the user's rights first and end in readList, which restores the selection by voucher key. The
 * side panel works separately: toggleLedger presets account and dates, and viewLedger computes and
 * shows the ledger.
 */
#include "forms/acc/jrnlshow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "data/rights.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/workspace.h"
#include "forms/acc/jrnlshowadd.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "lib/globals.h"
#include "programs/accounts/ledger.h"
#include "programs/journal/journal_save.h"

namespace orv::forms::acc {

namespace pj = programs::journal;
namespace pa = programs::accounts;
using engine::Field;
using engine::Value;

namespace {

// Builds the account list for the ledger dropdown as a cursor of its own, so the dropdown does not
// move about in the mas table itself. When mas is not open the cursor is returned empty.
std::unique_ptr<engine::Cursor> accountFinder(Session& session) {
  auto out = std::make_unique<engine::Cursor>(
      std::vector<Field>{{"name", 'C', 30, 0}, {"add1", 'C', 30, 0}, {"city", 'C', 20, 0}, {"code", 'C', 6, 0}},
      "jrnledgerac");
  engine::Table* mas = session.workspace().byAlias("mas");
  if (mas == nullptr) return out;
  std::vector<std::array<std::string, 4>> rows;
  {
    // The table belongs to the workspace and other code may be using it, while the lines below
    // change its order and walk it to the end. The inner block limits keep to just that stretch.
    engine::TablePlace keep(*mas);
    mas->setOrder("");
    for (mas->goTop(); !mas->eof(); mas->skip()) {
      const engine::Record r = mas->record();
      rows.push_back({r.trimmed("name"), r.trimmed("add1"), r.trimmed("city"), r.trimmed("code")});
    }
  }
  // Names compare byte by byte, so "Zed" comes before "adam". Accounts with equal names stay in
  // the order the table gave them.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a[0] < b[0]; });
  for (const auto& r : rows)
    out->appendRecord({{"name", Value(r[0])}, {"add1", Value(r[1])}, {"city", Value(r[2])}, {"code", Value(r[3])}});
  out->goTop();
  return out;
}

// Right-aligns an amount without its sign: "150.00" has 6 characters and gets 6 spaces in front.
// Longer text is returned uncut. The sign is lost here, so the caller must show it by the column
// or by the D/C mark.
std::string column12(const Amount& a) {
  const std::string t = a.magnitude().text();
  return t.size() >= 12 ? t : std::string(12 - t.size(), ' ') + t;
}

}  // namespace

// Builds the widgets first and calls readList near the end, because readList fills the grid and,
// through rowChanged, the four detail labels.
jrnlshow::jrnlshow(Shell& shell) : shell_(shell), ctx_(shell.session, shell.company, "JRNLSHOW.SCX") {
  setObjectName("jrnlshow");
  ctx_.attach(this);
  setModal(true);
  setWindowTitle("Journal");
  // Set as a member rather than called directly, so that it can be replaced after construction;
  // addVoucher and editVoucher open the entry only through it.
  openEntry = [this](const std::string& unq21, bool addmode21) { openjrnlshowadd(shell_, unq21, addmode21); };

  auto* box = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  box->addLayout(left, 3);

  left->addWidget(new controls::lbl(this, "lblpage", "List of Journal Entries"));
  lstjournal = new controls::clist(this, "lstjournal");
  lstjournal->title = "Journal List";
  // The count, the widths and the headings must agree with each other and with the seven fields
  // that readList puts into its cursor.
  lstjournal->setColnos(7);
  lstjournal->setColwdth("85,40,30,220,110,100,100");
  lstjournal->setColhdng("Date,DVN,TB,Account/Party,City,Debit,Credit");
  lstjournal->setMinimumHeight(220);
  lstjournal->InteractiveChange = [this] { rowChanged(); };
  lstjournal->list1->installEventFilter(this);
  left->addWidget(lstjournal, 1);

  auto* details = new QGridLayout;
  details->addWidget(new controls::lbl(this, "lbladdr", "Address"), 0, 0);
  lbladdress = new controls::lbl(this, "lbladdress", "");
  details->addWidget(lbladdress, 0, 1);
  details->addWidget(new controls::lbl(this, "lblnar", "Naration"), 1, 0);
  lblnaration = new controls::lbl(this, "lblnaration", "");
  details->addWidget(lblnaration, 1, 1);
  lbldisc = new controls::lbl(this, "lbldisc", "");
  details->addWidget(lbldisc, 2, 1);
  lbldiscac = new controls::lbl(this, "lbldiscac", "");
  details->addWidget(lbldiscac, 3, 1);
  details->setColumnStretch(1, 1);
  left->addLayout(details);

  auto* controlsRow = new QHBoxLayout;
  cmdadd = new controls::btn(this, "cmdadd", "&Add (F2)");
  cmdedit = new controls::btn(this, "cmdedit", "&Edit (F3)");
  cmddel = new controls::btn(this, "cmddel", "&Del (F4)");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  for (controls::btn* b : {cmdadd, cmdedit, cmddel, cmdexit}) controlsRow->addWidget(b);
  controlsRow->addSpacing(20);
  controlsRow->addWidget(new controls::lbl(this, "lblfind", "Search By Date"));
  txtfind = new controls::txt(this, "txtfind", controls::txt::Kind::Date);
  txtfind->setFixedWidth(110);
  txtfind->setValue(Value::date(Date::today().stored()));
  controlsRow->addWidget(txtfind);
  cmdfind = new controls::btn(this, "cmdfind", "&Find");
  controlsRow->addWidget(cmdfind);
  controlsRow->addStretch();
  left->addLayout(controlsRow);

  // ---- the ledger panel: closed, only its caption and the arrow show.
  auto* side = new QVBoxLayout;
  box->addLayout(side, 0);
  auto* arrowRow = new QHBoxLayout;
  cmdarrow = new QToolButton(this);
  cmdarrow->setObjectName("cmdarrow");
  cmdarrow->setArrowType(Qt::LeftArrow);
  arrowRow->addWidget(cmdarrow);
  lblclosed = new controls::lbl(this, "lblclosed", "Click on Arrow to View Acount Ledger");
  arrowRow->addWidget(lblclosed);
  side->addLayout(arrowRow);
  auto* tabs = new QTabWidget(this);
  tabs->setObjectName("pgfledger");
  ledgerpanel = tabs;
  auto* ledgerPage = new QWidget(tabs);
  auto* lp = new QGridLayout(ledgerPage);
  cmbledger = new controls::dropdownlst(ledgerPage, "cmbledger");
  // Handed over as a function, so the account list is built when the dropdown calls it and not
  // here.
  cmbledger->source = [](Session& s) { return accountFinder(s); };
  cmbledger->ialias = "cjrnledger";
  cmbledger->cols = 3;
  cmbledger->colwidth = "200,120,80";
  cmbledger->setMinimumWidth(300);
  cmbledger->setSourcetype(3);
  lp->addWidget(cmbledger, 0, 0, 1, 4);
  lp->addWidget(new controls::lbl(ledgerPage, "lblfrom", "From"), 1, 0);
  txtfrom = new controls::txt(ledgerPage, "txtfrom", controls::txt::Kind::Date);
  txtfrom->setFixedWidth(110);
  lp->addWidget(txtfrom, 1, 1);
  lp->addWidget(new controls::lbl(ledgerPage, "lblto", "To"), 1, 2);
  txtto = new controls::txt(ledgerPage, "txtto", controls::txt::Kind::Date);
  txtto->setFixedWidth(110);
  lp->addWidget(txtto, 1, 3);
  cmdview = new controls::btn(ledgerPage, "cmdview", "&View");
  lp->addWidget(cmdview, 2, 0);
  // The balances are worked out by viewLedger, so these boxes take neither typing nor focus.
  auto balanceBox = [&](const char* name) {
    auto* t = new controls::txt(ledgerPage, name);
    t->setReadOnly(true);
    t->setFocusPolicy(Qt::NoFocus);
    t->setFixedWidth(130);
    return t;
  };
  lp->addWidget(new controls::lbl(ledgerPage, "lblopening", "Opening"), 3, 0);
  txtopening = balanceBox("txtopening");
  lp->addWidget(txtopening, 3, 1);
  lp->addWidget(new controls::lbl(ledgerPage, "lblclosing", "Closing"), 3, 2);
  txtclosing = balanceBox("txtclosing");
  lp->addWidget(txtclosing, 3, 3);
  lstledger = new controls::clist(ledgerPage, "lstledger");
  lstledger->title = "A/c Ledger";
  lstledger->setColnos(6);
  lstledger->setColwdth("70,130,80,80,80,25");
  lstledger->setColhdng("Date,Partidulars,Debit,Credit,Balance,C/D");
  lstledger->setMinimumHeight(200);
  lp->addWidget(lstledger, 4, 0, 1, 4);
  tabs->addTab(ledgerPage, "A/c Ledger");
  tabs->addTab(new QWidget(tabs), "O/S");
  side->addWidget(tabs, 1);
  // The panel must be hidden explicitly, since toggleLedger decides by isHidden() whether a click
  // opens or closes it.
  ledgerpanel->setVisible(false);

  connect(cmdadd, &QPushButton::clicked, this, [this] { addVoucher(); });
  connect(cmdedit, &QPushButton::clicked, this, [this] { editVoucher(); });
  connect(cmddel, &QPushButton::clicked, this, [this] { deleteVoucher(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { accept(); });
  connect(cmdfind, &QPushButton::clicked, this, [this] { find(); });
  connect(cmdarrow, &QToolButton::clicked, this, [this] { toggleLedger(); });
  connect(cmdview, &QPushButton::clicked, this, [this] { viewLedger(); });

  setTabOrder(lstjournal->list1, cmdadd);
  setTabOrder(cmdadd, cmdedit);
  setTabOrder(cmdedit, cmddel);
  setTabOrder(cmddel, cmdexit);
  setTabOrder(cmdexit, txtfind);
  setTabOrder(txtfind, cmdfind);
  setTabOrder(cmdfind, cmdarrow);
  setTabOrder(cmdarrow, cmbledger);
  setTabOrder(cmbledger, txtfrom);
  setTabOrder(txtfrom, txtto);
  setTabOrder(txtto, cmdview);

  readList();
  setWindowState(Qt::WindowMaximized);
  lstjournal->list1->setFocus();
}

// Gives the index into lines_ of the selected row, or -1 when nothing is selected or the grid's
// index lies outside lines_. Callers must test for -1 before indexing.
int jrnlshow::currentRow() const {
  const int row = lstjournal->list1->currentRowIndex();
  return row >= 0 && row < static_cast<int>(lines_.size()) ? row : -1;
}

// Reloads the list and tries to stay on the same voucher. The key is remembered rather than the
// row number, because added or deleted vouchers shift the rows.
void jrnlshow::readList() {
  // Must be read before lines_ is replaced, as the row number only fits the old lines.
  const int keepRow = currentRow();
  const std::string keepKey = keepRow >= 0 ? lines_[static_cast<std::size_t>(keepRow)].key : std::string();
  lines_ = pj::journalBranchLines(shell_.session, shell_.session.globals().branchcode);
  engine::Cursor rows({{"date", 'C', 10, 0}, {"dvn", 'C', 3, 0}, {"tb", 'C', 2, 0}, {"name", 'C', 30, 0},
                       {"city", 'C', 20, 0}, {"dr", 'C', 12, 0}, {"cr", 'C', 12, 0}},
                      "jrnbrowse");
  for (const pj::JournalListLine& l : lines_)
    rows.appendRecord({{"date", Value(c8toc(l.date))},
                       {"dvn", Value(pj::dvnColumn(l.dvn))},
                       {"tb", Value(pj::sideWord(l.amt))},
                       {"name", Value(l.name)},
                       {"city", Value(l.city)},
                       {"dr", Value(pj::debitColumn(l.amt))},
                       {"cr", Value(pj::creditColumn(l.amt))}});
  rows.goTop();
  lstjournal->list1->setRows(rows);
  int row = 0;
  // The first line with the key wins. If rows 4 and 5 belong to one voucher and row 5 was
  // selected, row 4 is selected afterwards. A voucher that is gone leaves row at 0.
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (!keepKey.empty() && lines_[i].key == keepKey) {
      row = static_cast<int>(i);
      break;
    }
  if (!lines_.empty()) lstjournal->list1->setCurrentRowIndex(row);
  // Called directly so that the details are right in every case; with an empty list no row is set,
  // and this call clears the labels.
  rowChanged();
}

void jrnlshow::rowChanged() {
  const int row = currentRow();
  if (row < 0) {
    for (controls::lbl* l : {lbladdress, lblnaration, lbldisc, lbldiscac}) l->setText("");
    return;
  }
  // The details come from lines_, not from the grid, which holds no address, narration or discount
  // data.
  const pj::JournalListLine& l = lines_[static_cast<std::size_t>(row)];
  lbladdress->setText(QString::fromStdString(l.add1 + "  " + l.add2 + "  " + l.city));
  lblnaration->setText(QString::fromStdString(l.narration[0] + "  " + l.narration[1] + "  " + l.narration[2] + "  " +
                                              l.narration[3]));
  lbldisc->setText(QString::fromStdString("Discount " + l.disc.text() + "   Interest " + l.intrs.text() + "   TDS " +
                                          l.tds.text()));
  lbldiscac->setText(QString::fromStdString("Discount A/c " + l.discountName + "   TDS A/c " + l.tdsName));
}

// Without the right, nothing is opened or reread. The list is reloaded after the entry closes
// whether or not a voucher was saved, since openEntry returns no result.
void jrnlshow::addVoucher() {
  if (!data::getrights(shell_.session, shell_.company.usercd, "jrnbvc", "136")) return;
  openEntry(pj::kNewVoucher, true);
  readList();
  lstjournal->list1->setFocus();
}

void jrnlshow::editVoucher() {
  if (!data::getrights(shell_.session, shell_.company.usercd, "jrnbvc", "146")) return;
  const int row = currentRow();
  if (row < 0) return;
  // The key is passed as a reference into lines_, so whatever runs as openEntry must not cause a
  // readList while it still uses that key.
  openEntry(lines_[static_cast<std::size_t>(row)].key, true);
  readList();
  lstjournal->list1->setFocus();
}

// Works on the whole voucher of the selected line, not on that line alone. The key is copied, so
// it does not depend on lines_ during the messages and the deletion.
void jrnlshow::deleteVoucher() {
  if (!data::getrights(shell_.session, shell_.company.usercd, "jrnbvc", "1")) return;
  const int row = currentRow();
  const std::string key = row >= 0 ? lines_[static_cast<std::size_t>(row)].key : std::string();
  // An automatic voucher is refused before the user is asked anything.
  if (pj::autoposted(key)) {
    shell_.session.ui().message(pj::kAutoposted, "ORV:Error", MsgIcon::Stop);
    return;
  }
  if (!shell_.session.ui().question("Are Sure to Delete Entry", "ORV:Report", false)) return;
  const std::string refusal = pj::deleteJournalVoucher(shell_.session, key, "jrnbvc");
  // A refusal is shown, but the list is reread all the same, so it shows the current state after a
  // failed deletion too.
  if (!refusal.empty()) shell_.session.ui().message(refusal, "ORV:Error", MsgIcon::Stop);
  readList();
  lstjournal->list1->setFocus();
}

// When no line matches, the selection and the details stay as they were; otherwise the focus moves
// to the list, ready for F3 or F4.
void jrnlshow::find() {
  const int row = pj::firstLineOf(lines_, txtfind->value().asText());
  if (row < 0) {
    shell_.session.ui().message("Date Not Found", "ORV:Error", MsgIcon::None);
    return;
  }
  lstjournal->list1->setCurrentRowIndex(row);
  rowChanged();
  lstjournal->list1->setFocus();
}

void jrnlshow::toggleLedger() {
  // isHidden() reports the panel's own state. isVisible() would also be false while the dialog
  // itself is not yet shown, and the arrow could then not close an open panel.
  const bool open = ledgerpanel->isHidden();
  ledgerpanel->setVisible(open);
  lblclosed->setVisible(!open);
  cmdarrow->setArrowType(open ? Qt::RightArrow : Qt::LeftArrow);
  if (!open) return;
  const int row = currentRow();
  // Opening the panel takes over the account of the selected journal line. With no line selected
  // the dropdown keeps its account. The dates are set anew at each opening, so earlier entries in
  // From and To are lost.
  if (row >= 0) cmbledger->setSeleval(lines_[static_cast<std::size_t>(row)].account);
  txtfrom->setValue(Value::date(shell_.company.dtbegfyr));
  txtto->setValue(Value::date(shell_.company.dtendfyr));
  viewLedger();
  txtfrom->setFocus();
}

// Runs the ledger twice for the same account, start and branch: once up to "To" for the opening
// balance and the lines, and once without a practical end for the closing balance.
void jrnlshow::viewLedger() {
  pa::LedgerScope scope;
  scope.account = cmbledger->seleval();
  scope.from = txtfrom->value().asText();
  scope.to = txtto->value().asText();
  scope.branch = shell_.session.globals().branchcode;
  const pa::AccountLedger shown = pa::accountLedger(shell_.session, scope);
  // The closing balance runs to the account's last row, past "To".
  pa::LedgerScope all = scope;
  // Dates are year-month-day text, and this is the last day that form can hold. When the account
  // has rows after "To", the closing box can therefore differ from the balance on the last line
  // listed.
  all.to = "99991231";
  const pa::AccountLedger whole = pa::accountLedger(shell_.session, all);
  txtopening->setText(QString::fromStdString(pa::balanceText(shown.opening)));
  txtclosing->setText(QString::fromStdString(pa::balanceText(whole.closing)));
  engine::Cursor rows({{"date", 'C', 8, 0}, {"desa", 'C', 30, 0}, {"dr", 'C', 12, 0}, {"cr", 'C', 12, 0},
                       {"bal", 'C', 12, 0}, {"cd", 'C', 1, 0}},
                      "jrnledger");
  // The sign picks the column. An amount of -150.00 appears as 150.00 under Debit with Credit
  // empty; one that is not negative goes under Credit. The balance also loses its sign, and D or C
  // in the last column tells which side it is on.
  for (const pa::LedgerLine& l : shown.lines)
    rows.appendRecord({{"date", Value(c8toc8(l.date))},
                       {"desa", Value(l.desa)},
                       {"dr", Value(l.amt.negative() ? column12(l.amt) : std::string())},
                       {"cr", Value(l.amt.negative() ? std::string() : column12(l.amt))},
                       {"bal", Value(column12(l.bal))},
                       {"cd", Value(std::string(l.bal.negative() ? "D" : "C"))}});
  rows.goTop();
  lstledger->list1->setRows(rows);
}

// Esc is handled here so that it closes with accept() like the Exit button; QDialog would end with
// reject(). Keys not listed go on to QDialog.
void jrnlshow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_F2: addVoucher(); return;
    case Qt::Key_F3: editVoucher(); return;
    case Qt::Key_F4: deleteVoucher(); return;
    case Qt::Key_Escape: accept(); return;
    default: break;
  }
  QDialog::keyPressEvent(event);
}

// Gives the function keys their effect while the grid has the focus. Returning true ends the event
// there, so the grid does not act on the key and it cannot travel up to the dialog and run the
// action twice.
bool jrnlshow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lstjournal->list1 && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F2 || key->key() == Qt::Key_F3 || key->key() == Qt::Key_F4) {
      keyPressEvent(key);
      return true;
    }
    // F5 rereads the list only while the grid has the focus, as keyPressEvent has no case for it.
    if (key->key() == Qt::Key_F5) {
      readList();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// The screen lives on the stack, so its widgets and lines_ are released when the modal run ends.
void openjrnlshow(Shell& shell) {
  jrnlshow screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::acc
