#include "forms/util/spcact.h"

#include <QVBoxLayout>

#include "controls/lbl.h"
#include "data/rights.h"
#include "forms/masters/master_list.h"
#include "programs/vouchers/ledger_repair.h"

namespace orv::forms::util {

namespace pv = programs::vouchers;

spcact::spcact(Shell& shell, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "SPCACT.SCX") {
  setObjectName("spcact");
  ctx_.attach(this);
  setWindowTitle("Special Activity");
  setModal(true);
  auto* box = new QVBoxLayout(this);
  box->addWidget(new controls::lbl(this, "lbltitle", "Repairs of the vouchers and dues"));
  cmdcbunq = new controls::btn(this, "cmdcbunq", "&CASH/Bank UNQ Error Update");
  cmdolgr = new controls::btn(this, "cmdolgr", "&Outstanding Repair");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  for (controls::btn* b : {cmdcbunq, cmdolgr, cmdexit}) {
    b->setMinimumWidth(300);
    box->addWidget(b);
  }
  box->addStretch();
  connect(cmdcbunq, &QPushButton::clicked, this, [this] { renumberVouchers(); });
  connect(cmdolgr, &QPushButton::clicked, this, [this] { repairOutstanding(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  setTabOrder(cmdcbunq, cmdolgr);
  setTabOrder(cmdolgr, cmdexit);
  resize(420, 220);
  cmdcbunq->setFocus();
}

bool spcact::allowed() {
  // The repairs rewrite keys and remove rows: the full right only.
  return data::getrights(shell_.session, shell_.company.usercd, "spcact", "1");
}

bool spcact::renumberVouchers() {
  if (!allowed()) return false;
  const pv::RenumberResult r = pv::updtcblunq(shell_.session);
  if (r.refused) {
    shell_.session.ui().message(r.message, "", MsgIcon::None);
    return false;
  }
  shell_.session.ui().message("PROCESS COMPLETE", "ORV:Alert", MsgIcon::Question);
  return true;
}

bool spcact::repairOutstanding() {
  if (!allowed()) return false;
  pv::upd_repairolgr(shell_.session);
  shell_.session.ui().message("PROCESS COMPLETE", "ORV:Alert", MsgIcon::Question);
  return true;
}

void spcact::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

void openspcact(Shell& shell) {
  spcact screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::util
