/*
 * Shows one account's opening bills in a list and passes additions, changes and deletions to the
 * functions of programs::accounts, which answer with a BillFault. bills_ is the screen's copy of
 * the data, and a list row's index is also the bill's index in it, so both are renewed together by
 * readList(). mode_ decides what a method may do: Browse lets the selection fill the fields, while
 * Add and Edit keep the typed text until save() succeeds or cancel() drops it. After a successful
 * change the list is read anew rather than patched.
 */
#include "forms/acc/accbillopdue.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "engine/table.h"
#include "engine/workspace.h"
#include "lib/date.h"

namespace orv::forms::acc {

namespace pa = programs::accounts;
using engine::Field;
using engine::Value;

namespace {

// Strips blanks at both ends and keeps those inside: "  A 12 " has its first non-blank at 2 and
// its last at 5, so substr(2, 4) gives "A 12".
std::string boxText(const controls::txt* box) {
  std::string t = box->text().toStdString();
  const auto first = t.find_first_not_of(' ');
  // A box of blanks only must end here, since substr() throws when it is given npos as its start.
  if (first == std::string::npos) return "";
  return t.substr(first, t.find_last_not_of(' ') - first + 1);
}

// The account's name, first address line and city for the caption.
std::string partyLine(Session& session, const std::string& code) {
  engine::Table* accounts = session.workspace().byAlias("mas");
  if (accounts == nullptr) return "";
  // The scan moves the record pointer of the workspace's "mas" table and does not put it back. The
  // code is compared as given with the trimmed field, so it must come without padding.
  for (accounts->goTop(); !accounts->eof(); accounts->skip())
    if (accounts->trimmed("code") == code)
      return accounts->trimmed("name") + "," + accounts->trimmed("add1") + "," + accounts->trimmed("city");
  return "";
}

}  // namespace

accbillopdue::accbillopdue(Shell& shell, std::string mas21)
    : shell_(shell), ctx_(shell.session, shell.company, "ACCBILLOPDUE.SCX"), mas21_(std::move(mas21)) {
  setObjectName("accbillopdue");
  ctx_.attach(this);
  setWindowTitle("Bill to Bill Opening Balance");
  setModal(true);
  auto* box = new QVBoxLayout(this);

  lstbills = new controls::clist(this, "lstbills");
  lstbills->title = "OPENING BALANCES";
  lstbills->setColnos(9);
  lstbills->setColwdth("100,90,110,40,110,40,80,80,80");
  lstbills->setColhdng("B.N.,Date,Amount,C/D,Adjust Amt,C/D,Disc,Intr,TDS");
  lstbills->setMinimumHeight(280);
  lstbills->setMinimumWidth(760);  // the nine columns
  // Moving through the list refills the fields below it.
  lstbills->InteractiveChange = [this] { showSelected(); };
  box->addWidget(lstbills, 1);

  auto* totals = new QHBoxLayout;
  totals->addStretch();
  totals->addWidget(new controls::lbl(this, "lbltotals", "Totals:"));
  txttotal = new controls::txt(this, "txttotal");
  txttotal->setReadOnly(true);
  txttotal->setFocusPolicy(Qt::NoFocus);
  txttotal->setAlignment(Qt::AlignRight);
  txttotal->setFixedWidth(130);
  totals->addWidget(txttotal);
  box->addLayout(totals);

  auto* fields = new QHBoxLayout;
  fields->addWidget(new controls::lbl(this, "lblbn", "Bill No"));
  txtbn = new controls::txt(this, "txtbn");
  txtbn->setMaxLength(10);
  txtbn->setFixedWidth(110);
  fields->addWidget(txtbn);
  fields->addWidget(new controls::lbl(this, "lbldate", "Bill Date"));
  txtdate = new controls::txt(this, "txtdate", controls::txt::Kind::Date);
  txtdate->datecheck = false;  // bills of any year are carried in
  txtdate->setFixedWidth(100);
  fields->addWidget(txtdate);
  fields->addWidget(new controls::lbl(this, "lblamt", "Bill Amount"));
  txtamt = new controls::txt(this, "txtamt");
  txtamt->setMaxLength(12);
  txtamt->setFixedWidth(120);
  txtamt->setAlignment(Qt::AlignRight);
  fields->addWidget(txtamt);
  fields->addWidget(new controls::lbl(this, "lblcd", "C/D"));
  txtcd = new controls::txt(this, "txtcd");
  txtcd->setMaxLength(1);
  txtcd->setFixedWidth(36);
  txtcd->setText("D");
  fields->addWidget(txtcd);
  fields->addStretch();
  box->addLayout(fields);

  auto* buttons = new QHBoxLayout;
  cmdadd = new controls::btn(this, "cmdadd", "Add (F2)");
  cmdedit = new controls::btn(this, "cmdedit", "Edit (F3)");
  cmddel = new controls::btn(this, "cmddel", "Del (F4)");
  cmdsave = new controls::btn(this, "cmdsave", "&Save");
  cmdcancel = new controls::btn(this, "cmdcancel", "&Cancel");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  for (controls::btn* b : {cmdadd, cmdedit, cmddel, cmdsave, cmdcancel, cmdexit}) buttons->addWidget(b);
  buttons->addStretch();
  box->addLayout(buttons);

  connect(cmdadd, &QPushButton::clicked, this, [this] { add(); });
  connect(cmdedit, &QPushButton::clicked, this, [this] { edit(); });
  connect(cmddel, &QPushButton::clicked, this, [this] { del(); });
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdcancel, &QPushButton::clicked, this, [this] { cancel(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { accept(); });
  // The focus is returned through a zero timer, after the current focus change has finished; set
  // inside the handler, it could be overridden by that change. With txtcd as its context, the
  // timer does nothing once the box is destroyed.
  txtcd->lostevent = [this] {
    if (mode_ == Mode::Browse) return;
    if (!pa::sideAllowed(shell_.session, boxText(txtcd))) QTimer::singleShot(0, txtcd, [this] { txtcd->setFocus(); });
  };

  // Qt passes over disabled widgets, so one chain serves every mode: while browsing, Tab goes from
  // the list to Add, Edit, Del and Exit.
  setTabOrder(lstbills->list1, txtbn);
  setTabOrder(txtbn, txtdate);
  setTabOrder(txtdate, txtamt);
  setTabOrder(txtamt, txtcd);
  setTabOrder(txtcd, cmdsave);
  setTabOrder(cmdsave, cmdcancel);
  setTabOrder(cmdcancel, cmdadd);
  setTabOrder(cmdadd, cmdedit);
  setTabOrder(cmdedit, cmddel);
  setTabOrder(cmddel, cmdexit);

  // mode_ already starts as Browse; the call is needed for the enabled states. readList() must
  // follow the building of the boxes, because it writes to them.
  setMode(Mode::Browse);
  readList();
  adjustSize();
}

// Replaces the constructor's title. Without a matching account the caption ends after "PARTY :".
void accbillopdue::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  setWindowTitle(QString::fromStdString("BILL TO BILL OPENING BALANCE OF:  PARTY :" + partyLine(shell_.session, mas21_)));
}

void accbillopdue::readList() {
  bills_ = pa::openingBills(shell_.session, mas21_, shell_.session.globals().branchcode);
  // The columns stand in the order of the headings set in the constructor. adjamt and adjcd get no
  // value below, and the discount, interest and TDS are fixed texts.
  engine::Cursor rows({{"bn", 'C', 10, 0}, {"date", 'C', 10, 0}, {"amt", 'C', 13, 0}, {"cd", 'C', 1, 0},
                       {"adjamt", 'C', 13, 0}, {"adjcd", 'C', 1, 0}, {"disc", 'C', 10, 0},
                       {"intr", 'C', 10, 0}, {"tds", 'C', 10, 0}},
                      "opbills");
  // Rows are added in the order of bills_, without skipping one; showSelected(), edit() and del()
  // depend on that to find the bill by its row.
  for (const pa::OpeningBill& b : bills_)
    rows.appendRecord({{"bn", Value(b.bn)}, {"date", Value(c8toc(b.bndt))}, {"amt", Value(b.amt.magnitude().text())},
                       {"cd", Value(b.amt.cd())}, {"disc", Value("0.00")}, {"intr", Value("0.00")},
                       {"tds", Value("0.00")}});
  rows.goTop();
  lstbills->list1->setRows(rows);
  txttotal->setText(QString::fromStdString(pa::unsignedTotal(bills_).text()));
  if (!bills_.empty()) lstbills->list1->setCurrentRowIndex(0);
  showSelected();
}

// The Browse check keeps a list event from overwriting typed text. It also sets the order for
// callers: edit() calls this before it leaves Browse, cancel() after it has returned there.
void accbillopdue::showSelected() {
  if (mode_ != Mode::Browse) return;
  const int row = lstbills->list1->currentRowIndex();
  // Covers no selection and an empty list; with 3 bills, only rows 0 to 2 pass.
  if (row < 0 || row >= static_cast<int>(bills_.size())) return;
  const pa::OpeningBill& b = bills_[static_cast<std::size_t>(row)];
  txtbn->setText(QString::fromStdString(b.bn));
  txtdate->setValue(Value::date(b.bndt));
  txtamt->setText(QString::fromStdString(b.amt.magnitude().text()));
  txtcd->setText(QString::fromStdString(b.amt.cd()));
}

void accbillopdue::setMode(Mode mode) {
  // Set before the widgets change, because disabling the focused box makes Qt move the focus, and
  // handlers run by that must already see the new mode.
  mode_ = mode;
  const bool entry = mode != Mode::Browse;
  // The number and date are a bill's identity: an edit changes its amount only.
  txtbn->setEnabled(mode == Mode::Add);
  txtdate->setEnabled(mode == Mode::Add);
  txtamt->setEnabled(entry);
  txtcd->setEnabled(entry);
  cmdsave->setEnabled(entry);
  cmdcancel->setEnabled(entry);
  cmdadd->setEnabled(!entry);
  cmdedit->setEnabled(!entry);
  cmddel->setEnabled(!entry);
  cmdexit->setEnabled(!entry);
  // The list is locked during an entry, so the selection cannot move away from the bill being
  // edited.
  lstbills->setEnabled(!entry);
}

void accbillopdue::add() {
  if (mode_ != Mode::Browse) return;
  // Comes before setFocus() below, as a disabled box cannot take the focus.
  setMode(Mode::Add);
  txtbn->clear();
  txtdate->setValue(Value::date(""));
  // The side is not cleared: a new bill starts with the letter the box last held, "D" if nothing
  // has replaced it.
  txtamt->clear();
  txtbn->setFocus();
}

void accbillopdue::edit() {
  if (mode_ != Mode::Browse) return;
  const int row = lstbills->list1->currentRowIndex();
  if (row < 0 || row >= static_cast<int>(bills_.size())) return;  // an empty list opens nothing
  // A copy, whose number and date save() passes as the key of the bill to change.
  editing_ = bills_[static_cast<std::size_t>(row)];
  showSelected();
  setMode(Mode::Edit);
  txtamt->setFocus();
}

void accbillopdue::del() {
  if (mode_ != Mode::Browse) return;
  const int row = lstbills->list1->currentRowIndex();
  if (row < 0 || row >= static_cast<int>(bills_.size())) return;
  const pa::OpeningBill b = bills_[static_cast<std::size_t>(row)];
  // On a fault the list and its selection stay as they are; on success readList() goes back to the
  // first line.
  if (pa::deleteOpeningBill(shell_.session, mas21_, shell_.session.globals().branchcode, b.bn, b.bndt) ==
      pa::BillFault::None)
    readList();
  lstbills->list1->setFocus();
}

// Hands over the amount as text, unchecked, so a blank or unreadable one is judged by the function
// that save() calls.
pa::BillEntry accbillopdue::typed() const {
  return {boxText(txtbn), txtdate->value().asText(), boxText(txtamt), boxText(txtcd)};
}

void accbillopdue::save() {
  if (mode_ == Mode::Browse) return;
  const std::string branch = shell_.session.globals().branchcode;
  const pa::BillFault fault =
      mode_ == Mode::Add ? pa::addOpeningBill(shell_.session, mas21_, branch, typed())
                         : pa::editOpeningBill(shell_.session, mas21_, branch, editing_.bn, editing_.bndt, typed());
  // A fault that can be corrected puts the focus on the box concerned and returns with the mode
  // unchanged, so the typed text stays for another try.
  switch (fault) {
    case pa::BillFault::None: break;
    case pa::BillFault::LongNumber:
    case pa::BillFault::Duplicate: txtbn->setFocus(); return;
    case pa::BillFault::BadDate: txtdate->setFocus(); return;
    case pa::BillFault::BadSide: txtcd->setFocus(); return;
    // These faults end the entry: cancel() goes back to Browse and shows the selected bill again.
    case pa::BillFault::Missing:
    case pa::BillFault::NotAuthorized:
    case pa::BillFault::Cancelled: cancel(); return;
    default: txtamt->setFocus(); return;  // blank number and amount faults: at the amount
  }
  // Remembered because the next line overwrites it. Browse has to be set before readList(), whose
  // showSelected() does nothing in another mode.
  const Mode was = mode_;
  setMode(Mode::Browse);
  readList();
  // After an added bill the next entry opens at once. The boxes are cleared again because
  // readList() has just filled them from the first line.
  if (was == Mode::Add) {
    setMode(Mode::Add);
    txtbn->clear();
    txtdate->setValue(Value::date(""));
    txtamt->clear();
    txtbn->setFocus();
  } else {
    lstbills->list1->setFocus();
  }
}

void accbillopdue::cancel() {
  setMode(Mode::Browse);
  showSelected();
  lstbills->list1->setFocus();
}

void accbillopdue::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    // No mode check is needed for the three keys, as each method returns at once outside Browse.
    case Qt::Key_F2: add(); return;
    case Qt::Key_F3: edit(); return;
    case Qt::Key_F4: del(); return;
    // Handled here because QDialog's own Esc would close the screen with an entry still open. The
    // first Esc drops the entry, a second one closes.
    case Qt::Key_Escape:
      if (mode_ != Mode::Browse) cancel();
      else accept();
      return;
    default: break;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace orv::forms::acc
