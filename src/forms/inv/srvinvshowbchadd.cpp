/*
 * Runs two modal dialogs that collect the serial rows of one memo line: a list that counts rows
 * against the line's quantity, and a row screen opened on top of it that writes one row at a time.
 * The list passes on a copy of its call with the mode and chosen row filled in; the row screen
 * saves through the service program and reports each key back, and the list then reads its rows
 * again. When adding, the row screen stays open until the count reaches the quantity, then asks
 * whether entry is complete and carries the answer back through exitList().
 */
#include "forms/inv/srvinvshowbchadd.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "engine/text.h"
#include "forms/inv/line_screen_parts.h"
#include "forms/masters/master_list.h"
#include "lib/rows.h"
#include "programs/service/memo_save.h"

namespace orv::forms::inv {

namespace ps = programs::service;
using engine::trimmed;
using engine::Value;

namespace {

// Put by both dialogs once the count is reached. An answer other than Yes counts as No.
bool entryCompleted(Session& session) {
  return session.ui().message("Entry Completed Exit ", "ORV:Report", MsgIcon::Question, MsgButtons::YesNo) ==
         MsgAnswer::Yes;
}

}  // namespace

// ---- the capture

srvinvshowbchadd::srvinvshowbchadd(Shell& shell, const programs::inv::DocumentContext& context,
                                   const MemoSerialCall& call, QWidget* parent)
    : QDialog(parent),
      shell_(shell),
      context_(context),
      call_(call),
      ctx_(shell.session, shell.company, "SRVINVSHOWBCHADD.SCX") {
  setObjectName("srvinvshowbchadd");
  ctx_.attach(this);
  setModal(true);
  std::string productName;
  // With no product table open, or no such code in it, the title simply ends after the colon.
  if (engine::Table* prd = shell.session.workspace().byAlias("prd");
      prd && rows::find(*prd, {{"code", call_.pick.prd21}}, "code"))
    productName = prd->trimmed("name");
  setWindowTitle(QString::fromStdString("ESN/IMEI/MDN OF:" + productName));

  auto* page = new QLabel("ESN/IMEI/MDN NO. FEEDING", this);
  lstserials = new controls::clist(this, "lstserials");
  lstserials->title = "ESN/IMEI/MDN DETAIL";
  lstserials->setMinimumSize(520, 240);
  lstserials->start();
  lstserials->list1->installEventFilter(this);
  // The selection is remembered by row key, not by position, so reload() can find the row again
  // after others were added or deleted.
  lstserials->InteractiveChange = [this] {
    const int r = lstserials->list1->currentRowIndex();
    if (r >= 0 && r < rows()) current_ = list_.keys[static_cast<std::size_t>(r)];
  };
  lblentered = new QLabel(this);
  lblentered->setObjectName("lblentered");
  lbltotal = new QLabel(this);
  lbltotal->setObjectName("lbltotal");
  auto* controlsBox = new QGroupBox("Controls", this);
  cmdadd = new controls::btn(controlsBox, "cmdadd", "&Add (F2)");
  cmdedit = new controls::btn(controlsBox, "cmdedit", "&Edit (F3)");
  cmddel = new controls::btn(controlsBox, "cmddel", "&Del (F4)");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  connect(cmdadd, &QPushButton::clicked, this, [this] { addRow(); });
  connect(cmdedit, &QPushButton::clicked, this, [this] { editRow(); });
  connect(cmddel, &QPushButton::clicked, this, [this] { deleteRow(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { exitList(); });
  // With autoDefault set, Enter presses the button that has the focus.
  for (controls::btn* b : {cmdadd, cmdedit, cmddel, cmdexit}) b->setAutoDefault(true);

  auto* counters = new QHBoxLayout;
  counters->addWidget(new QLabel("QTY. ENTERED", this));
  counters->addWidget(lblentered);
  counters->addSpacing(30);
  counters->addWidget(new QLabel("OF TOTAL QTY", this));
  counters->addWidget(lbltotal);
  counters->addStretch(1);
  auto* cb = new QHBoxLayout(controlsBox);
  for (QWidget* b : {cmdadd, cmdedit, cmddel}) cb->addWidget(b);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(controlsBox);
  buttons->addWidget(cmdexit);
  buttons->addStretch(1);
  auto* box = new QVBoxLayout(this);
  box->addWidget(page);
  box->addWidget(lstserials, 1);
  box->addLayout(counters);
  box->addLayout(buttons);
  // Comes after the controls are built, because it writes the two labels and switches Edit and
  // Del.
  reload();
  lstserials->list1->setFocus();
}

// Reads the rows afresh. The keys, serials and shown rows of list_ run in parallel, so a row
// number of the list control indexes each of them.
void srvinvshowbchadd::reload() {
  list_ = ps::memoSerialList(shell_.session, context_, call_.pick.eunq21);
  controls::fillTextRows(lstserials, {"ESN/MDN/IMEI", "SERIAL NO", "QTY"}, "200,180,70", list_.rows);
  // The row selected before stays selected while it exists, else the first.
  int at = 0;
  for (std::size_t i = 0; i < list_.keys.size(); ++i)
    if (list_.keys[i] == current_) at = static_cast<int>(i);
  // With keys A, B, C and B selected, deleting B leaves no match, so the position stays 0 and A
  // becomes current. An empty list clears current_.
  current_ = list_.keys.empty() ? std::string() : list_.keys[static_cast<std::size_t>(at)];
  if (!list_.keys.empty()) lstserials->list1->setCurrentRowIndex(at);
  // Rows are counted, not their quantities.
  lblentered->setText(QString::number(rows()));
  lbltotal->setText(QString::number(call_.pick.nos21));
  // Only the buttons are switched here. F3 and F4 call editRow() and deleteRow() directly, so
  // those check for a row themselves.
  cmdedit->setEnabled(rows() > 0);
  cmddel->setEnabled(rows() > 0);
}

// Called while the row screen is still open on top, so the counter behind it moves with each save.
void srvinvshowbchadd::rowSaved(const std::string& erunq) {
  current_ = erunq;
  reload();
}

// Yes still has to pass the count check of exitList(), so with too many rows the list stays open.
// True means that it closed.
bool srvinvshowbchadd::askCompleted() {
  if (entryCompleted(shell_.session)) return exitList();
  lstserials->list1->setFocus();
  return false;
}

// Fills in a copy of call_, so the mode and row key of one opening do not linger into the next.
bool srvinvshowbchadd::openRow(bool add) {
  MemoSerialCall row = call_;
  row.pick.addmode21 = add;
  if (!add) {
    const int r = lstserials->list1->currentRowIndex();
    if (r < 0 || r >= rows()) return false;
    row.pick.erunq21 = list_.keys[static_cast<std::size_t>(r)];
    row.pick.batch21 = list_.serials[static_cast<std::size_t>(r)];
  }
  // The callback holds `this`. The row screen is a local object run modally, so it is gone before
  // the list can be.
  srvinvbchadd screen(shell_, context_, row, [this](const std::string& erunq) { rowSaved(erunq); }, this);
  masters::runModal(shell_.session, screen);
  // Covers the ways out that save nothing; rowSaved() has run only for completed saves.
  reload();
  return screen.exitList();
}

// With a quantity of 3 and 3 rows stored, no row screen opens and the question comes at once; with
// 2 rows it opens for the third.
void srvinvshowbchadd::addRow() {
  if (rows() >= call_.pick.nos21) {
    askCompleted();
    return;
  }
  // The row screen has already had its Yes, so the question is not repeated and only the count
  // check remains.
  if (openRow(true)) {
    exitList();
    return;
  }
  if (rows() == call_.pick.nos21 && isVisible()) askCompleted();
}

void srvinvshowbchadd::editRow() {
  if (rows() > 0) openRow(false);
}

void srvinvshowbchadd::deleteRow() {
  Session& s = shell_.session;
  if (!s.ui().question("Are You Sure to Delete Entry", "ORV:Report", false)) return;
  const int r = lstserials->list1->currentRowIndex();
  if (r < 0 || r >= rows()) return;
  ps::deleteMemoSerial(s, context_, list_.keys[static_cast<std::size_t>(r)]);
  reload();
}

// The count must match exactly: for a quantity of 3, two rows give the missing message and four
// the extra one, and both keep the list open. The dialog's reject() is routed here too, so closing
// the window meets the same check.
bool srvinvshowbchadd::exitList() {
  const int n = rows();
  if (n != call_.pick.nos21) {
    shell_.session.ui().message(n < call_.pick.nos21 ? kSerialsMissing : kSerialsExtra, "ORV:Error", MsgIcon::Stop,
                                MsgButtons::Ok);
    lstserials->list1->setFocus();
    return false;
  }
  // Must be done(), because reject() is overridden to call this method.
  done(QDialog::Accepted);
  return true;
}

void srvinvshowbchadd::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_F2: addRow(); return;
    case Qt::Key_F3: editRow(); return;
    case Qt::Key_F4: deleteRow(); return;
    // F10 leaves at once, without the count check.
    case Qt::Key_F10: done(QDialog::Rejected); return;
    case Qt::Key_Escape: exitList(); return;
    default: QDialog::keyPressEvent(event);
  }
}

bool srvinvshowbchadd::eventFilter(QObject* watched, QEvent* event) {
  // The list's own keys do not take the screen's.
  if (watched == lstserials->list1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    for (int k : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F10})
      if (key == k) {
        // The key is handled as if pressed on the dialog, and returning true keeps it from the
        // list control.
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
      }
  }
  return QDialog::eventFilter(watched, event);
}

// Blocks until the capture is left; the dialog lives only for this call.
void opensrvinvshowbchadd(Shell& shell, const programs::inv::DocumentContext& context, const MemoSerialCall& call) {
  srvinvshowbchadd screen(shell, context, call);
  masters::runModal(shell.session, screen);
}

// ---- the row screen

srvinvbchadd::srvinvbchadd(Shell& shell, const programs::inv::DocumentContext& context, const MemoSerialCall& call,
                           std::function<void(const std::string&)> rowSaved, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      shell_(shell),
      context_(context),
      call_(call),
      rowSaved_(std::move(rowSaved)),
      ctx_(shell.session, shell.company, "SRVINVBCHADD.SCX") {
  setObjectName("srvinvbchadd");
  ctx_.attach(this);
  setModal(true);
  // The serial master's entry (F2/F3 in the list) takes the line's pack.
  controls::masterHandover(shell.session).pkcode21 = call_.pack;

  txtqty = new controls::txt(this, "txtqty", controls::txt::Kind::Number);
  txtqty->setDecimals(0);
  txtqty->setIntegerDigits(3);
  txtqty->setMaximumWidth(70);
  // Not in the tab order: Alt+Q reaches it.
  line_parts::ownKey(this, txtqty, txtqty, QKeySequence(Qt::ALT | Qt::Key_Q));
  cmbserial = new controls::dropdownlst(this, "cmbserial");
  // Every serial of the product, in the master's stored order.
  const std::string product = call_.pick.prd21;
  // The product is captured by value, and a new cursor is built each time the list asks for its
  // source. Quantities go in as text because that field is a character field.
  cmbserial->source = [product](Session& s) {
    auto c = std::make_unique<engine::Cursor>(std::vector<engine::Field>{{"name", 'C', 30, 0},
                                                                         {"rsn", 'C', 30, 0},
                                                                         {"qty", 'C', 12, 0},
                                                                         {"code", 'C', 9, 0}},
                                              "csrvbch");
    for (const ps::SerialChoice& o : ps::serialChoices(s, product))
      c->appendRecord({{"name", o.batch}, {"rsn", o.rsn}, {"qty", Decimal::ofNumber(o.qty).text()}, {"code", o.code}});
    return c;
  };
  cmbserial->ialias = "csrvbch";
  cmbserial->iorder = "";
  cmbserial->dispvalue = "name";
  // Shows serial, rsn and qty; the code is the fourth field and stays undisplayed.
  cmbserial->cols = 3;
  cmbserial->colwidth = "180,140,60";
  cmbserial->invokemaster = !call_.pick.prd21.empty() && !call_.pack.empty();
  cmbserial->invokealias = "bch";
  cmbserial->prdcode = call_.pick.prd21;
  cmbserial->setMinimumWidth(380);
  cmbserial->setSourcetype(3);

  cmdsave = new controls::btn(this, "cmdsave", "&Save");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  for (controls::btn* b : {cmdsave, cmdexit}) b->setAutoDefault(true);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel("Qty", this));
  top->addWidget(txtqty);
  top->addWidget(new QLabel("ESN/MDN/IMEI", this));
  top->addWidget(cmbserial, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdsave);
  buttons->addWidget(cmdexit);
  auto* box = new QVBoxLayout(this);
  box->addLayout(top);
  box->addLayout(buttons);
  QWidget::setTabOrder(cmbserial, cmdsave);
  QWidget::setTabOrder(cmdsave, cmdexit);

  if (call_.pick.addmode21) {
    cmbserial->setSelevalNew("");
    txtqty->setValue(Value(1.0));
  } else {
    cmbserial->setSeleval(call_.pick.batch21);
    double qty = 1;
    // The call does not carry the quantity, so it is read from the detail table by row key. A
    // missing table or row, or a stored 0, shows as 1.
    if (engine::Table* details = shell.session.workspace().byAlias(context_.invflld);
        details && rows::find(*details, {{"erunq", call_.pick.erunq21}}, "erunq"))
      qty = details->number("qty");
    txtqty->setValue(Value(qty == 0 ? 1.0 : qty));
  }
  cmbserial->setFocus();
}

bool srvinvbchadd::save() {
  Session& s = shell_.session;
  const std::string serial = trimmed(cmbserial->seleval());
  // The box takes no decimals, so the cast cuts nothing off.
  const long qty = static_cast<long>(txtqty->value().asNumber());
  const ps::SerialSaveResult r = ps::saveMemoSerial(s, context_, call_.pick.unq21, call_.pick.eunq21,
                                                    call_.pick.addmode21 ? "" : call_.pick.erunq21, serial, qty);
  // A refused save leaves the entries as typed and the screen open.
  if (!r.saved) {
    cmbserial->setFocus();
    return false;
  }
  // Reported before the question below, so the list behind already shows the new row and count.
  if (rowSaved_) rowSaved_(r.erunq);
  if (!call_.pick.addmode21) {
    accept();
    return true;
  }
  // Counts stored rows, including the one just written. For a quantity of 3 the first two saves go
  // on to a blank entry, and the third asks the question.
  if (ps::memoSerialCount(s, context_, call_.pick.eunq21) >= call_.pick.nos21) {
    exitList_ = entryCompleted(s);  // Yes and No both close the row screen
    accept();
    return true;
  }
  // Rows still missing: the next serial.
  cmbserial->setSelevalNew("");
  txtqty->setValue(Value(1.0));
  cmbserial->setFocus();
  return true;
}

// Escape drops only the entry being typed; rows saved earlier in the same stay remain stored.
void srvinvbchadd::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace orv::forms::inv
