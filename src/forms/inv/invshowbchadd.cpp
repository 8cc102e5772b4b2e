/*
 * Shows the serial rows of one document line and lets the user add, change and delete them until
 * their quantity matches the line's, call_.nos21. reload() alone rereads the rows and rebuilds the
 * list, the count and the parallel keys_ and serials_, so it has to follow every change. addRow()
 * either enters new serials through the serial master or opens the pick screen. Exit and Esc go
 * through exitList(), which holds the user until the count agrees; F10 goes through leaveAtOnce(),
 * which is less strict.
 */
#include "forms/inv/invshowbchadd.h"

#include <QHBoxLayout>
#include <cmath>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "controls/masters.h"
#include "engine/text.h"
#include "forms/masters/master_list.h"
#include "lib/rows.h"
#include "programs/inv/browser_actions.h"
#include "programs/lines/line_rules.h"
#include "programs/lines/serial_capture.h"

namespace orv::forms::inv {

namespace pl = programs::lines;

invshowbchadd::invshowbchadd(Shell& shell, const programs::inv::DocumentContext& context, const SerialPickCall& call,
                             QWidget* parent)
    : QDialog(parent), shell_(shell), context_(context), call_(call), ctx_(shell.session, shell.company, "INVSHOWBCHADD.SCX") {
  using K = programs::inv::DocumentKind;
  setObjectName(context.kind == K::SCR ? "scrinvshowbchadd" : context.kind == K::PCR ? "pcrinvshowbchadd" : "invshowbchadd");
  ctx_.attach(this);
  setModal(true);
  Session& s = shell.session;
  const std::string word = pl::serialWord(s);
  std::string productName;
  // When the product is not found, the title goes without a name and the purchase flag keeps its
  // initial value.
  if (engine::Table* prd = s.workspace().byAlias("prd"); prd && rows::find(*prd, {{"code", call_.prd21}}, "code")) {
    productName = prd->trimmed("name");
    ignoredOnPurchase_ = prd->logical("ig_lot_pur");
  }
  setWindowTitle(QString::fromStdString(word + " Of:" + productName));

  auto* page = new QLabel(QString::fromStdString(word + " Feeding"), this);
  lstserials = new controls::clist(this, "lstserials");
  lstserials->title = word + " Detail";
  lstserials->setColnos(3);
  // The notes' lists: the serial wide, the supplier's a little narrower.
  lstserials->setColwdth(context.kind == K::SCR ? "300,170,60" : context.kind == K::PCR ? "270,170,60" : "260,220,60");
  lstserials->setColhdng(word + ",Ref. No.,Qty");
  lstserials->setMinimumSize(580, 260);
  // The list has the focus and receives keys before the dialog does; without the filter it could
  // use up the function keys and Esc itself.
  lstserials->list1->installEventFilter(this);
  lblentered = new QLabel(this);
  lbltotal = new QLabel(this);
  cmdadd = new controls::btn(this, "cmdadd", "&Add (F2)");
  cmdedit = new controls::btn(this, "cmdedit", "&Edit (F3)");
  cmddel = new controls::btn(this, "cmddel", "&Del (F4)");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  connect(cmdadd, &QPushButton::clicked, this, [this] { addRow(); });
  connect(cmdedit, &QPushButton::clicked, this, [this] { editRow(); });
  connect(cmddel, &QPushButton::clicked, this, [this] { deleteRow(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { exitList(); });

  auto* counters = new QHBoxLayout;
  counters->addWidget(new QLabel("QTY. ENTERED", this));
  counters->addWidget(lblentered);
  counters->addSpacing(30);
  counters->addWidget(new QLabel("OF TOTAL QTY", this));
  counters->addWidget(lbltotal);
  counters->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QWidget* b : {cmdadd, cmdedit, cmddel, cmdexit}) buttons->addWidget(b);
  buttons->addStretch(1);
  auto* box = new QVBoxLayout(this);
  box->addWidget(page);
  box->addWidget(lstserials, 1);
  box->addLayout(counters);
  box->addLayout(buttons);
  reload();
  lstserials->list1->setFocus();
}

// The number of rows, not of pieces: counted() adds up the quantities and can differ from it.
int invshowbchadd::rows() const { return static_cast<int>(keys_.size()); }

int invshowbchadd::counted() const { return counted_; }

void invshowbchadd::reload() {
  const std::vector<pl::SerialRow> list = pl::serialRows(shell_.session, context_, call_.eunq21);
  auto c = std::make_unique<engine::Cursor>(
      std::vector<engine::Field>{{"batch", 'C', 30, 0}, {"rsn", 'C', 30, 0}, {"qty", 'N', 5, 0}}, "cbchrows");
  keys_.clear();
  serials_.clear();
  counted_ = 0;
  for (const pl::SerialRow& r : list) {
    // The sign is dropped, so rows that take stock out count like rows that bring it in:
    // quantities of -1 and 2 make 3.
    counted_ += static_cast<int>(std::lround(std::fabs(r.qty)));
    c->appendRecord({{"batch", r.batch}, {"rsn", r.rsn}, {"qty", r.qty}});
    // Filled in the same order as the list's rows, because editRow() and deleteRow() use the
    // highlighted row number as the index into both vectors.
    keys_.push_back(r.erunq);
    serials_.push_back(r.serial);
  }
  lstserials->list1->setRows(*c);
  // The row last saved stays highlighted, else the first.
  int at = 0;
  for (std::size_t i = 0; i < keys_.size(); ++i)
    if (keys_[i] == current_) at = static_cast<int>(i);
  if (!keys_.empty()) lstserials->list1->setCurrentRowIndex(at);
  lblentered->setText(QString::number(counted_));
  lbltotal->setText(QString::number(call_.nos21));
  cmdedit->setEnabled(!keys_.empty());
  cmddel->setEnabled(!keys_.empty());
}

bool invshowbchadd::askCompleted() {
  return shell_.session.ui().message("Entry Completed Exit ", "ORV:Report", MsgIcon::Question, MsgButtons::YesNo) ==
         MsgAnswer::Yes;
}

bool invshowbchadd::typeNewSerials() {
  // The serial master's entry, once per new serial, until the count is
  // reached or the entry is left without saving.
  Session& s = shell_.session;
  static const std::string kMarker = "<new>";
  // Ends when the count is reached, the master is left without saving, the code comes back blank
  // or the row is refused.
  while (counted() < call_.nos21) {
    controls::MasterHandover h;
    h.invkalias = "bch";
    h.addmode = true;
    h.frmmaster = false;
    // The marker shows whether the master saved anything: if it is still there when the master
    // returns, no new serial was made.
    h.code21 = kMarker;
    h.prdcode21 = call_.prd21;
    h.pkcode21 = controls::masterHandover(s).pkcode21;
    if (controls::masters(s, shell_.company, h) != controls::MastersResult::Opened || h.code21 == kMarker) break;
    const std::string code(engine::trim(h.code21));
    if (code.empty()) {
      s.ui().message("Nothing to Save", "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
      break;
    }
    // Each new serial is stored with quantity 1. The reload() that follows raises the count, and
    // without it the loop condition would never change.
    if (!pl::addSerialRow(s, context_, call_.unq21, call_.eunq21, code, 1)) break;
    reload();
  }
  return false;
}

void invshowbchadd::addRow() {
  // With the count already reached no further row is taken; the user is only asked whether to
  // leave.
  if (counted() >= call_.nos21) {
    if (askCompleted()) exitList();
    return;
  }
  // The book, the product's purchase flag and the company setting together decide whether serials
  // are newly typed or picked from existing ones.
  const bool typed = pl::typesNewSerial(context_.bkcode21, ignoredOnPurchase_, shell_.company.SELEBCHPUR);
  bool exitNow = false;
  if (typed) {
    typeNewSerials();
  } else {
    SerialPickCall pick = call_;
    pick.addmode21 = true;
    pick.erunq21 = "..";
    exitNow = openinvbchadd(shell_, context_, pick);
  }
  reload();
  // The pick screen can ask to leave the list as well, but this still goes through exitList() and
  // its check of the count.
  if (exitNow) {
    exitList();
    return;
  }
  // Asked only when the count fits exactly, for instance after the fifth piece of five; short of
  // that the list simply stays open.
  if (counted() == call_.nos21 && askCompleted()) exitList();
}

// Changing or deleting a serial row moves stock: the edit right for Edit,
// the delete right for Del, on the document's menu id.
void invshowbchadd::editRow() {
  const int row = lstserials->list1->currentRowIndex();
  if (row < 0 || row >= rows()) return;
  if (!programs::inv::mayDo(shell_.session, context_, programs::inv::BrowserAction::Edit)) return;
  SerialPickCall pick = call_;
  pick.addmode21 = false;
  pick.erunq21 = keys_[row];
  pick.batch21 = serials_[row];
  // Noted before the reload, which puts the highlight back on this row instead of the first.
  current_ = keys_[row];
  openinvbchadd(shell_, context_, pick);
  reload();
}

void invshowbchadd::deleteRow() {
  const int row = lstserials->list1->currentRowIndex();
  if (row < 0 || row >= rows()) return;
  Session& s = shell_.session;
  // The right is checked before the question, so a user without it is not asked to confirm.
  if (!programs::inv::mayDo(s, context_, programs::inv::BrowserAction::Delete)) return;
  if (s.ui().message("Are You Sure to Delete Entry", "ORV:Report", MsgIcon::Question, MsgButtons::YesNo, 2) !=
      MsgAnswer::Yes)
    return;
  pl::deleteSerialRow(s, context_, keys_[row]);
  reload();
}

void invshowbchadd::leaveAtOnce() {
  // F10 leaves whatever the count, but says when the rows do not match the
  // line: the stock then differs from the line until they are put right.
  // A return's list is not left short: its line is already credited, and
  // the missing serials would be credited without coming back into stock.
  const std::string differs = pl::serialCountRefusal(counted(), call_.nos21);
  const bool returnList = context_.kind == programs::inv::DocumentKind::SCR ||
                          context_.kind == programs::inv::DocumentKind::PCR;
  // With 3 of 5 pieces entered, a return's list shows the error and stays open, while other kinds
  // show the warning below and close. A return with too many rows is not held here either.
  if (returnList && counted() < call_.nos21) {
    shell_.session.ui().message(differs, "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
    return;
  }
  if (!differs.empty()) shell_.session.ui().message(differs, "ORV:Warning", MsgIcon::Exclamation, MsgButtons::Ok);
  // Closes as rejected, which sets this way out apart from a completed list, where exitList()
  // accepts.
  reject();
}

// Closes the list only when the count agrees with the line; otherwise it shows why and answers
// false, and the list stays.
bool invshowbchadd::exitList() {
  const std::string refusal = pl::serialCountRefusal(counted(), call_.nos21);
  if (!refusal.empty()) {
    shell_.session.ui().message(refusal, "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
    return false;
  }
  accept();
  return true;
}

// The handled keys return without reaching QDialog. This matters for Esc, which QDialog would take
// as a plain reject and so close the list whatever the count.
void invshowbchadd::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_F2: addRow(); return;
    case Qt::Key_F3: editRow(); return;
    case Qt::Key_F4: deleteRow(); return;
    case Qt::Key_F10: leaveAtOnce(); return;
    case Qt::Key_Escape: exitList(); return;
    default: break;
  }
  QDialog::keyPressEvent(event);
}

bool invshowbchadd::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lstserials->list1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_F2 || key == Qt::Key_F3 || key == Qt::Key_F4 || key == Qt::Key_F10 ||
        key == Qt::Key_Escape) {
      keyPressEvent(static_cast<QKeyEvent*>(event));
      // Answering true stops the list from acting on the same key a second time; other keys pass
      // on to it as usual.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// The returns' list opens at once even when it has no rows; the user starts adding from there.
void openscrinvshowbchadd(Shell& shell, const programs::inv::DocumentContext& context, const SerialPickCall& call) {
  invshowbchadd screen(shell, context, call);
  masters::runModal(shell.session, screen);
}

void openinvshowbchadd(Shell& shell, const programs::inv::DocumentContext& context, const SerialPickCall& call) {
  if (context.kind == programs::inv::DocumentKind::SCR || context.kind == programs::inv::DocumentKind::PCR) {
    openscrinvshowbchadd(shell, context, call);
    return;
  }
  invshowbchadd screen(shell, context, call);
  // An empty list goes straight to adding. If that completes the count and the user agrees to
  // leave, the result is already Accepted and the list is never shown; otherwise it opens with
  // what was entered so far.
  if (screen.rows() == 0) {
    screen.addRow();
    if (screen.result() == QDialog::Accepted) return;
  }
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::inv
