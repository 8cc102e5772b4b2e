/*
 * Asks whether a voucher is a receipt or a payment and starts its entry. Both buttons lead to
 * open(), which adds the answer to the kept call and passes it to openEntry. Neither closes the
 * dialog, so several entries can follow one another with the same book and mode.
 */
#include "forms/acc/accemode.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "forms/masters/master_list.h"

namespace orv::forms::acc {

accemode::accemode(Shell& shell, const VoucherCall& call, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "ACCEMODE.SCX"), call_(call) {
  setObjectName("accemode");
  ctx_.attach(this);
  setWindowTitle("Entry Mode");
  setModal(true);
  // The default opener; it is a member, so it can be exchanged after construction.
  openEntry = [this](const VoucherCall& c) { openaccshowadd(shell_, c); };
  lblhead = new controls::lbl(this, "lblhead", "SELECT ENTRY MODE");
  QFont big = lblhead->font();
  big.setPointSize(big.pointSize() + 4);
  big.setBold(true);
  lblhead->setFont(big);
  lblhead->setAlignment(Qt::AlignCenter);
  cmdreceipts = new controls::btn(this, "cmdreceipts", "&Receipts");
  cmdpayments = new controls::btn(this, "cmdpayments", "&Payments");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  connect(cmdreceipts, &QPushButton::clicked, this, [this] { receipts(); });
  connect(cmdpayments, &QPushButton::clicked, this, [this] { payments(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdreceipts);
  buttons->addWidget(cmdpayments);
  buttons->addWidget(cmdexit);
  buttons->addStretch(1);
  auto* box = new QVBoxLayout(this);
  box->addWidget(lblhead);
  box->addSpacing(16);
  box->addLayout(buttons);
  box->addStretch(1);
  resize(420, 180);
  cmdreceipts->setFocus();
}

void accemode::open(bool receipt) {
  // Works on a copy, so call_ stays as the caller gave it and one choice does not carry over into
  // the next.
  VoucherCall c = call_;
  c.receipt = receipt;
  openEntry(c);
}

void accemode::receipts() { open(true); }
void accemode::payments() { open(false); }

void openaccemode(Shell& shell, const VoucherCall& call) {
  accemode screen(shell, call);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::acc
