/*
 * Provides the period layout and period check that report screens share, and the pending challan
 * report built on them. View takes the two dates from `reportPeriod` and the branch from the
 * session's report branch switch, and passes both to `pendingChallanRun`. The opening function
 * sets that switch before the screen exists and puts it back after the screen is gone.
 */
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

PeriodReportControls periodReportControls(QDialog* screen, const QString& caption, const char* fromName,
                                          const char* toName) {
  PeriodReportControls c;
  // Given the screen as parent, the grid becomes its layout, so the screen must not have a layout
  // already.
  auto* g = new QGridLayout(screen);
  g->addWidget(new controls::lbl(screen, "lblcaption", caption), 0, 0, 1, 4);
  g->addWidget(new controls::lbl(screen, "lblfrom", "From"), 1, 0);
  c.from = new controls::txt(screen, fromName, controls::txt::Kind::Date);
  c.from->setMaximumWidth(110);
  c.from->setValue(Value::date(Date::today().stored()));
  g->addWidget(c.from, 1, 1);
  g->addWidget(new controls::lbl(screen, "lblto", "To"), 1, 2);
  c.to = new controls::txt(screen, toName, controls::txt::Kind::Date);
  c.to->setMaximumWidth(110);
  c.to->setValue(Value::date(Date::today().stored()));
  g->addWidget(c.to, 1, 3);
  c.view = new controls::btn(screen, "cmdview", "&View");
  c.exit = new controls::btn(screen, "cmdexit", "E&xit");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(c.view);
  buttons->addWidget(c.exit);
  g->addLayout(buttons, 2, 0, 1, 5);
  // The empty fifth column takes the spare width, which keeps the date boxes beside their labels
  // in a wide window.
  g->setColumnStretch(4, 1);
  for (controls::btn* b : {c.view, c.exit}) b->setAutoDefault(true);
  screen->setMinimumSize(420, 140);
  c.from->setFocus();
  return c;
}

// Shows no message of its own; the focus is the only sign. When both boxes are empty it goes to
// From.
std::optional<std::pair<std::string, std::string>> reportPeriod(controls::txt* fromBox, controls::txt* toBox) {
  const Date from = Date::fromStored(fromBox->value().asText()), to = Date::fromStored(toBox->value().asText());
  if (from.empty() || to.empty()) {
    (from.empty() ? fromBox : toBox)->setFocus();
    return std::nullopt;
  }
  return std::make_pair(from.stored(), to.stored());
}

rptpendingchallan::rptpendingchallan(Shell& shell)
    : GodownScreen(shell, "rptpendingchallan", "RPTPENDINGCHALLAN.SCX") {
  setWindowTitle("Pending Challan Report");
  const PeriodReportControls c = periodReportControls(this, "Pending Challan Report", "txtfrom", "txtto");
  txtfrom = c.from;
  txtto = c.to;
  cmdview = c.view;
  cmdexit = c.exit;
  connect(cmdview, &QPushButton::clicked, this, [this] { view(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
}

// A blank result comes back before the branch switch is read when the period is refused.
std::string rptpendingchallan::view() {
  const auto period = reportPeriod(txtfrom, txtto);
  if (!period) return {};
  const ReportBranchSwitch& s = reportBranchSwitch(shell_.session);
  ps::PendingChallanOptions o;
  o.from = period->first;
  o.to = period->second;
  // Any value but 1 means all branches, and the branch code is then left blank even if the switch
  // still holds one.
  o.branchWise = s.rpt_branchWise == 1;
  o.branch = o.branchWise ? s.rpt_branchCode : std::string();
  return ps::pendingChallanRun(shell_.session, xmlobj_, o);
}

void openrptpendingchallan(Shell& shell) {
  ReportBranchSwitch& s = reportBranchSwitch(shell.session);
  // A copy and not a reference, because the lines below overwrite the switch itself.
  const ReportBranchSwitch before = s;
  s.set = true;
  // 2 is not the 1 that `view` tests for, so the report covers every branch while it is open.
  s.rpt_branchWise = 2;
  s.rpt_branchCode.clear();
  {
    // The inner block destroys the screen before the switch is restored, so no part of the screen
    // sees the earlier setting.
    rptpendingchallan screen(shell);
    masters::runModal(shell.session, screen);
  }
  // Puts back the whole switch, its `set` flag included, so the forced setting does not reach the
  // next report.
  reportBranchSwitch(shell.session) = before;
}

}  // namespace orv::forms::invr
