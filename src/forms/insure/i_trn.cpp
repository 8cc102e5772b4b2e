/*
 * Shows the insurance payments one at a time and lets the user page through, add, edit and delete
 * them. reload() reads the list into rows_ and picks a position; show() stores it in at_ and fills
 * the boxes, and prev() and next() move by calling show() again. current() turns the position into
 * the payment's key, which edit() and del() work on. Whatever changes the stored payments must be
 * followed by reload(), because paging uses only the rows already read.
 */
#include "forms/insure/i_trn.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "data/rights.h"
#include "forms/insure/i_trnadd.h"
#include "forms/insure/insurance_parts.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"

namespace orv::forms::insure {

namespace pi = programs::insurance;

i_trn::i_trn(Shell& shell, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "I_TRN.SCX") {
  setObjectName("i_trn");
  ctx_.attach(this);
  setWindowTitle("Insurance Payment");
  setModal(true);
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  auto* top = new QVBoxLayout(this);
  top->addWidget(new controls::lbl(this, "lblheading", "Insurance Payment"));
  auto* grid = new QGridLayout;
  txtpolicy = shownBox(this, "txtpolicy", 300);
  txtcompany = shownBox(this, "txtcompany", 300);
  txtdate = shownBox(this, "txtdate", 110);
  txtpaymode = shownBox(this, "txtpaymode", 110);
  txtamt = shownBox(this, "txtamt", 150);
  txtamt->setAlignment(Qt::AlignRight);
  txtprecno = shownBox(this, "txtprecno", 150);
  txtchqno = shownBox(this, "txtchqno", 150);
  txtchqdate = shownBox(this, "txtchqdate", 110);
  txtbank = shownBox(this, "txtbank", 300);
  txtdesa = shownBox(this, "txtdesa", 400);
  txtdesb = shownBox(this, "txtdesb", 400);
  int row = 0;
  auto place = [&](const char* name, const char* caption, QWidget* w) {
    grid->addWidget(new controls::lbl(this, name, caption), row, 0);
    grid->addWidget(w, row, 1);
    ++row;
  };
  place("lblpolicy", "Policy", txtpolicy);
  place("lblcompany", "Company", txtcompany);
  place("lbldate", "Date", txtdate);
  place("lblpaymode", "Payment Mode", txtpaymode);
  place("lblamt", "Amount", txtamt);
  place("lblprecno", "Premium Rec. No.", txtprecno);
  place("lblchqno", "Cheque No.", txtchqno);
  place("lblchqdate", "Dated", txtchqdate);
  place("lblbank", "Bank Name", txtbank);
  place("lbldesa", "Remark", txtdesa);
  grid->addWidget(txtdesb, row++, 1);
  grid->setColumnStretch(2, 1);
  top->addLayout(grid);
  top->addStretch(1);
  const masters::ListButtons b =
      masters::makeListButtons(this, {[this] { add(); }, [this] { edit(); }, [this] { del(); }, {}});
  cmdadd = b.add;
  cmdedit = b.edit;
  cmddel = b.del;
  cmdexit = b.exit;
  cmdprev = new controls::btn(this, "cmdprev", "&Prev. (PgUp)");
  cmdnext = new controls::btn(this, "cmdnext", "&Next (PgDwn)");
  connect(cmdprev, &QPushButton::clicked, this, [this] { prev(); });
  connect(cmdnext, &QPushButton::clicked, this, [this] { next(); });
  auto* buttons = new QHBoxLayout;
  // One array gives both the order on screen and the tab order, so the paging buttons come between
  // Del and Exit in both.
  QWidget* order[] = {cmdadd, cmdedit, cmddel, cmdprev, cmdnext, cmdexit};
  for (QWidget* w : order) buttons->addWidget(w);
  buttons->addStretch(1);
  top->addLayout(buttons);
  for (std::size_t k = 1; k < std::size(order); ++k) setTabOrder(order[k - 1], order[k]);
  // Comes after the boxes are built, since it fills them with the last payment.
  reload();
  cmdadd->setFocus();
}

// Blank when at_ is -1, which happens only while there are no payments to stand on.
std::string i_trn::current() const {
  return at_ >= 0 && at_ < static_cast<int>(rows_.size()) ? rows_[static_cast<std::size_t>(at_)].payment.unq
                                                          : std::string();
}

// A blank or unknown key leaves the position on the last payment. With four payments that is index
// 3; a key found at index 1 moves it to 1.
void i_trn::reload(const std::string& unq) {
  rows_ = pi::paymentList(shell_.session);
  // The size is cast before the subtraction, so an empty list gives -1 instead of a huge unsigned
  // number, and show() then clears the boxes.
  int at = static_cast<int>(rows_.size()) - 1;
  for (std::size_t k = 0; k < rows_.size(); ++k)
    if (!unq.empty() && rows_[k].payment.unq == unq) at = static_cast<int>(k);
  show(at);
}

// A position outside rows_ becomes -1 and empties the boxes. This overload hides QWidget::show()
// inside the class, so a plain show() call on an i_trn would not compile.
void i_trn::show(int at) {
  at_ = at >= 0 && at < static_cast<int>(rows_.size()) ? at : -1;
  // Lets r and p refer to something when there is no payment. put() then writes blanks, as
  // otherwise an empty screen would read "Cash" with a cheque number.
  const pi::PaymentRow none;
  const pi::PaymentRow& r = at_ >= 0 ? rows_[static_cast<std::size_t>(at_)] : none;
  const pi::Payment& p = r.payment;
  const bool any = at_ >= 0;
  auto put = [any](controls::txt* box, const std::string& text) {
    box->setText(any ? QString::fromStdString(text) : QString());
  };
  put(txtpolicy, r.name);
  put(txtcompany, r.company);
  put(txtdate, p.date.empty() ? std::string() : c8toc(p.date));
  // Only 'B' means a cheque; any other letter is shown as cash.
  put(txtpaymode, p.paymode == 'B' ? "Cheque" : "Cash");
  put(txtamt, p.amt.text());
  put(txtprecno, p.precno);
  put(txtchqno, std::to_string(p.chqno));
  put(txtchqdate, p.chqdate.empty() ? std::string() : c8toc(p.chqdate));
  put(txtbank, p.bank);
  put(txtdesa, p.desa);
  put(txtdesb, p.desb);
}

// A payment needs a policy to belong to, so without one the entry does not open. Afterwards the
// last payment in the list is shown, which need not be the new one if that has an earlier date.
void i_trn::add() {
  Session& session = shell_.session;
  if (!data::getrights(session, shell_.company.usercd, pi::kPaymentMenu, "136")) return;
  if (pi::policiesByName(session).empty()) {
    session.ui().message(pi::kNoPolicy, "ORV :: Error", MsgIcon::Stop);
    return;
  }
  openi_trnadd(shell_, {true, "xxxxxx"});
  reload();
}

void i_trn::edit() {
  if (!data::getrights(shell_.session, shell_.company.usercd, pi::kPaymentMenu, "146")) return;
  const std::string unq = current();
  if (unq.empty()) return;
  openi_trnadd(shell_, {false, unq});
  // Finds the payment again by its key, because a changed date can move it to another position.
  reload(unq);
}

// Answering anything but Yes leaves the screen as it was; a deletion moves it to the last
// remaining payment, or blanks it when none is left.
void i_trn::del() {
  Session& session = shell_.session;
  if (!data::getrights(session, shell_.company.usercd, pi::kPaymentMenu, "1")) return;
  const std::string unq = current();
  if (unq.empty()) return;
  if (session.ui().message("Are You Sure to Delete this Record !! ", "ORV :: Message", MsgIcon::Question,
                           MsgButtons::YesNo, 2) != MsgAnswer::Yes)
    return;
  pi::deletePayment(session, unq);
  reload();
}

// Stops at the first payment and does not wrap round.
void i_trn::prev() {
  if (at_ > 0) show(at_ - 1);
}

// With three payments, index 2 is the end: 2 + 1 is not below 3, so nothing moves.
void i_trn::next() {
  if (at_ >= 0 && at_ + 1 < static_cast<int>(rows_.size())) show(at_ + 1);
}

// The list keys are tried first; paging and Escape follow, and anything else goes to QDialog.
void i_trn::keyPressEvent(QKeyEvent* event) {
  if (masters::handleListKey(*event, {[this] { add(); }, [this] { edit(); }, [this] { del(); }, {}})) return;
  switch (event->key()) {
    case Qt::Key_PageUp: prev(); return;
    case Qt::Key_PageDown: next(); return;
    case Qt::Key_Escape: reject(); return;
    default: QDialog::keyPressEvent(event);
  }
}

void openi_trn(Shell& shell) {
  i_trn screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::insure
