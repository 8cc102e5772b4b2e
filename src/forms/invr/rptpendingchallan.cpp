#include "forms/invr/rptpendingchallan.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include "controls/lbl.h"
#include "forms/invr/stkrpts.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"

namespace orv::forms::invr {

namespace ps = programs::stock;
using engine::Value;

rptpendingchallan::rptpendingchallan(Shell& shell)
    : GodownScreen(shell, "rptpendingchallan", "RPTPENDINGCHALLAN.SCX") {
  setWindowTitle("Pending Challan Report");
  auto* g = new QGridLayout(this);
  g->addWidget(new controls::lbl(this, "lblcaption", "Pending Challan Report"), 0, 0, 1, 4);
  g->addWidget(new controls::lbl(this, "lblfrom", "From"), 1, 0);
  txtfrom = new controls::txt(this, "txtfrom", controls::txt::Kind::Date);
  txtfrom->setMaximumWidth(110);
  txtfrom->setValue(Value::date(Date::today().stored()));
  g->addWidget(txtfrom, 1, 1);
  g->addWidget(new controls::lbl(this, "lblto", "To"), 1, 2);
  txtto = new controls::txt(this, "txtto", controls::txt::Kind::Date);
  txtto->setMaximumWidth(110);
  txtto->setValue(Value::date(Date::today().stored()));
  g->addWidget(txtto, 1, 3);
  cmdview = new controls::btn(this, "cmdview", "&View");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdview);
  buttons->addWidget(cmdexit);
  g->addLayout(buttons, 2, 0, 1, 5);
  g->setColumnStretch(4, 1);
  for (controls::btn* b : {cmdview, cmdexit}) b->setAutoDefault(true);
  connect(cmdview, &QPushButton::clicked, this, [this] { view(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  setMinimumSize(420, 140);
  txtfrom->setFocus();
}

std::string rptpendingchallan::view() {
  const Date from = Date::fromStored(txtfrom->value().asText()), to = Date::fromStored(txtto->value().asText());
  if (from.empty() || to.empty()) {
    (from.empty() ? txtfrom : txtto)->setFocus();
    return {};
  }
  const ReportBranchSwitch& s = reportBranchSwitch(shell_.session);
  ps::PendingChallanOptions o;
  o.from = from.stored();
  o.to = to.stored();
  o.branchWise = s.rpt_branchWise == 1;
  o.branch = o.branchWise ? s.rpt_branchCode : std::string();
  return ps::pendingChallanRun(shell_.session, xmlobj_, o);
}

void openrptpendingchallan(Shell& shell) {
  ReportBranchSwitch& s = reportBranchSwitch(shell.session);
  const ReportBranchSwitch before = s;
  s.set = true;
  s.rpt_branchWise = 2;
  s.rpt_branchCode.clear();
  {
    rptpendingchallan screen(shell);
    masters::runModal(shell.session, screen);
  }
  reportBranchSwitch(shell.session) = before;
}

}  // namespace orv::forms::invr
