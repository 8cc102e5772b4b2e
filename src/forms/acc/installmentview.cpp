/*
 * Shows what a voucher paid of an account's instalments, together with the bills they belong to.
 * The constructor asks instalmentView once, keeps the answer in view_ and copies it as text into
 * the two lists. Later only billChosen runs, reading the product text from the same view_, so the
 * screen does not follow changes made while it is open.
 */
#include "forms/acc/installmentview.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "forms/acc/book_list.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"

namespace orv::forms::acc {

installmentview::installmentview(Shell& shell, const std::string& account, const std::string& voucherKey,
                                 QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "INSTALLMENTVIEW.SCX") {
  setObjectName("installmentview");
  ctx_.attach(this);
  setWindowTitle("Installment ");
  setModal(true);
  // Must come before the widgets, because the receipt label and both lists take their text from
  // view_.
  view_ = programs::vouchers::instalmentView(shell.session, account, voucherKey);
  lstinst = new controls::clist(this, "lstinst");
  lstinst->title = "Installments";
  lstbills = new controls::clist(this, "lstbills");
  lstbills->title = "Billls Detail";
  lblproduct = new controls::lbl(this, "lblproduct", "");
  lblreceipt = new controls::lbl(this, "lblreceipt", QString::fromStdString("Receipt Amount  " + view_.receipt.text()));
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  auto* box = new QVBoxLayout(this);
  box->addWidget(lstinst, 2);
  box->addWidget(lstbills, 1);
  box->addWidget(lblproduct);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(lblreceipt);
  buttons->addStretch(1);
  buttons->addWidget(cmdexit);
  box->addLayout(buttons);

  std::vector<std::vector<std::string>> rows;
  for (const auto& l : view_.lines)
    rows.push_back({c8toc(l.date), l.bn, l.amount.text(), std::to_string(l.lpdays), l.paid.text(), l.due.text(),
                    l.received.text()});
  // The totals are an ordinary last row, added even when there are no instalments. It has seven
  // cells like the others, with date and late-pay days left blank, so the totals stay under their
  // own columns.
  rows.push_back({"", "Total", view_.totalAmount.text(), "", view_.totalPaid.text(), view_.totalDue.text(),
                  view_.totalReceived.text()});
  fillList(lstinst, {"Date", "Bill No", "Installment Amount", "L P Days", "Paid Amt", "Net Due", "Received Amt"},
           "80,80,140,70,100,100,110", rows);
  // The vector is used again for the bills, which have eight columns; without clearing it the
  // instalment rows would appear among them.
  rows.clear();
  for (const auto& b : view_.bills)
    rows.push_back({b.bn, c8toc(b.date), b.amount.text(), b.downPayment.text(), b.instalment.text(), b.lateFee.text(),
                    b.received.text(), b.due.text()});
  fillList(lstbills, {"Bill No", "Date", "Amount", "Down Pay", "Inst Amt", "L P Fee", "Rec Amt", " Net Due"},
           "90,85,100,100,100,80,100,100", rows);
  // Attached after both lists are filled, so billChosen cannot run during the filling.
  lstbills->InteractiveChange = [this] { billChosen(); };
  setMinimumSize(760, 420);
  resize(860, 480);
  lstinst->list1->setFocus();
}

// Row i of the list is view_.bills[i], since the bills are added in order and without a total row.
// With no row selected the product text is cleared.
void installmentview::billChosen() {
  const int i = lstbills->list1->currentRowIndex();
  lblproduct->setText(i >= 0 && static_cast<std::size_t>(i) < view_.bills.size()
                          ? QString::fromStdString(view_.bills[static_cast<std::size_t>(i)].product)
                          : QString());
}

void openinstallmentview(Shell& shell, const std::string& account, const std::string& voucherKey) {
  installmentview screen(shell, account, voucherKey);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::acc
