/*
 * Lets the user pick an earlier year and brings its balances over in two stages.
 * planBalanceTransfer works out what would happen or why it can't, and applyBalanceTransfer
 * carries out that same plan once the user has agreed to it. The list shows years_ row for row, so
 * a row number is also an index into years_.
 */
#include "forms/util/balancetransfer.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "controls/lbl.h"
#include "data/rights.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"

namespace orv::forms::util {

namespace pu = programs::util;

balancetransfer::balancetransfer(Shell& shell)
    : controls::ExitOnlyDialog(false), shell_(shell), ctx_(shell.session, shell.company, "BALANCETRANSFER.SCX") {
  setObjectName("balancetransfer");
  ctx_.attach(this);
  setWindowTitle("Previous Year Balance Transfer");
  setModal(true);
  auto* box = new QVBoxLayout(this);
  box->addWidget(new controls::lbl(this, "lblyear", "Select Previous Year"));
  lstyears = new controls::clist(this, "lstyears");
  box->addWidget(lstyears, 1);
  years_ = pu::earlierYears(shell.session);
  std::vector<std::vector<std::string>> rows;
  for (const pu::ListedYear& y : years_) rows.push_back({c8toc(y.start), c8toc(y.end), y.firmcd, y.datapath});
  controls::fillTextRows(lstyears, {"Start Date", "End Date", "Co.", "Data Path"}, "100,100,30,200", rows);
  auto* buttons = new QHBoxLayout;
  cmdok = new controls::btn(this, "cmdok", "&Continure");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  cmdok->setEnabled(false);
  buttons->addStretch(1);
  buttons->addWidget(cmdok);
  buttons->addWidget(cmdexit);
  box->addLayout(buttons);
  // Continue waits for a choice: a change of the row, or leaving the list.
  lstyears->InteractiveChange = [this] { cmdok->setEnabled(true); };
  // Installed only now because eventFilter() uses both lstyears and cmdok, which must exist before
  // the first event arrives.
  lstyears->list1->installEventFilter(this);
  connect(cmdok, &QPushButton::clicked, this, [this] { transfer(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  setTabOrder(lstyears->list1, cmdok);
  setTabOrder(cmdok, cmdexit);
  setMinimumSize(560, 320);
  resize(560, 320);
  lstyears->list1->setFocus();
}

bool balancetransfer::eventFilter(QObject* watched, QEvent* event) {
  // Only notes the event and passes it on, so the list still handles its own focus change. Focus
  // is also lost when another window comes forward, so Continue can be enabled with no row chosen;
  // transfer() checks the row itself.
  if (watched == lstyears->list1 && event->type() == QEvent::FocusOut) cmdok->setEnabled(true);
  return controls::ExitOnlyDialog::eventFilter(watched, event);
}

// The steps run from right to plan, question and writing, and each may stop the rest. The screen
// closes only on success; otherwise it stays open for another choice.
bool balancetransfer::transfer() {
  Ui& ui = shell_.session.ui();
  if (!data::getrights(shell_.session, shell_.company.usercd, "lastbal", "1")) return false;
  const int row = lstyears->list1->currentRowIndex();
  // A row outside years_ becomes a null year, and the plan has to answer for it. The pointer stays
  // good because years_ is filled once, in the constructor.
  const pu::ListedYear* year =
      row >= 0 && row < static_cast<int>(years_.size()) ? &years_[static_cast<std::size_t>(row)] : nullptr;
  const pu::TransferPlan plan = pu::planBalanceTransfer(shell_.session, year);
  if (!plan.refusal.empty()) {
    ui.message(plan.refusal, plan.title, MsgIcon::Stop, MsgButtons::Ok);
    return false;
  }
  if (!ui.question(pu::transferQuestion(plan), "ORV::Confirm", false)) return false;
  const pu::TransferResult r = pu::applyBalanceTransfer(shell_.session, plan);
  if (!r.done) {
    ui.message(r.message, "ORV::Error", MsgIcon::Stop, MsgButtons::Ok);
    return false;
  }
  ui.message("Process Completed.......", "ORV::Info", MsgIcon::Information, MsgButtons::Ok);
  leave();
  return true;
}

void openbalancetransfer(Shell& shell) {
  balancetransfer screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::util
