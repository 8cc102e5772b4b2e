/*
 * Adds a bill number range, two grouping ticks and a report heading to the shared analysis screen,
 * and runs one of two product sales reports from them. A flag fixed at construction picks the
 * screen name and the report; the fields and the options are otherwise common to both. view()
 * checks the period, takes the options once, runs the report and then answers its outcome with a
 * message or the workbook.
 */
#include "forms/invr/anaprdsal.h"

#include <QHBoxLayout>

#include "controls/lbl.h"
#include "engine/text.h"
#include "forms/invr/stkrpts.h"
#include "forms/masters/master_list.h"

namespace orv::forms::invr {

namespace pr = programs::registers;
using engine::Value;

namespace {

controls::txt* textBox(QWidget* parent, const char* name, int width) {
  auto* box = new controls::txt(parent, name);
  box->setFixedWidth(width);
  return box;
}

}  // namespace

// finish() comes before the extra rows here, so these are appended at rowCount(), below whatever
// the grid already holds.
anaprdsal::anaprdsal(Shell& shell, bool withBatch)
    : AnalysisScreen(shell, withBatch ? "anaprdsal2" : "anaprdsal", "Group Wise Sales"), withBatch_(withBatch) {
  finish([this] { view(); });
  QGridLayout* g = grid();
  auto* bills = new QHBoxLayout;
  bills->addWidget(new controls::lbl(this, "lblbn1", "From"));
  bn1 = textBox(this, "bn1", 110);
  bills->addWidget(bn1);
  bills->addWidget(new controls::lbl(this, "lblbn2", "To"));
  bn2 = textBox(this, "bn2", 110);
  bills->addWidget(bn2);
  bills->addStretch(1);
  g->addWidget(new controls::lbl(this, "lblbills", "Bill No."), g->rowCount(), 0);
  // Adding the label has just made the grid one row longer, hence the minus one: with 3 rows
  // before, the label goes to row 3, rowCount() becomes 4, and the boxes join it at row 3.
  g->addLayout(bills, g->rowCount() - 1, 1);
  datewise = new QCheckBox("Date Wise", this);
  datewise->setObjectName("datewise");
  // One tick is set from the start because the report refuses to run with its NoTick outcome.
  datewise->setChecked(true);
  billwise = new QCheckBox("Bill No. Wise", this);
  billwise->setObjectName("billwise");
  auto* ticks = new QHBoxLayout;
  ticks->addWidget(datewise);
  ticks->addWidget(billwise);
  ticks->addStretch(1);
  g->addLayout(ticks, g->rowCount(), 1);
  const int at = g->rowCount();
  g->addWidget(new controls::lbl(this, "lblrem", "Report Heading"), at, 0);
  REMprn = textBox(this, "REMprn", 360);
  g->addWidget(REMprn, at, 1);
  // The calls chain the new fields between the second date and View; each pair starts where the
  // last one ended, so a field added later must be linked on both sides.
  setTabOrder(date2, bn1);
  setTabOrder(bn1, bn2);
  setTabOrder(bn2, datewise);
  setTabOrder(datewise, billwise);
  setTabOrder(billwise, REMprn);
  setTabOrder(REMprn, cmdview);
}

pr::ProductSalesOptions anaprdsal::options() {
  pr::ProductSalesOptions o;
  o.book = bkgrpitlst->seleval();
  const ReportBranchSwitch& sw = reportBranchSwitch(shell_.session);
  o.branch = sw.rpt_branchWise == 1 ? sw.rpt_branchCode : std::string();
  o.dateWise = datewise->isChecked();
  o.billWise = billwise->isChecked();
  o.from = from();
  o.to = to();
  o.bn1 = bn1->value().asText();
  o.bn2 = bn2->value().asText();
  o.heading = REMprn->value().asText();
  // The compact form belongs to the screen without batch and to one installation number, compared
  // after trimming so that padding in the stored value does not matter.
  o.compact = !withBatch_ && engine::trim(shell_.company.instsrno1) == "KQ1132";
  return o;
}

// A refused period gives back a default-made run and shows nothing further here. NoTick also moves
// the focus to the first tick box, so the user can correct it directly.
pr::ProductSalesRun anaprdsal::view() {
  if (!periodOk()) return {};
  const pr::ProductSalesOptions o = options();
  const pr::ProductSalesRun run = withBatch_ ? pr::productSalesWithBatch(shell_.session, xmlobj_, o)
                                             : pr::productSales(shell_.session, xmlobj_, o);
  Ui& ui = shell_.session.ui();
  switch (run.outcome) {
    case pr::ProductSalesOutcome::NoTick:
      ui.message(pr::kProductSalesTick, "", MsgIcon::None);
      datewise->setFocus();
      break;
    case pr::ProductSalesOutcome::NoTransaction: ui.message("No Transaction Found", "ORV:Error", MsgIcon::Stop); break;
    case pr::ProductSalesOutcome::Written: xmlobj_.xmlshow(); break;
  }
  return run;
}

void openanaprdsal(Shell& shell) {
  anaprdsal screen(shell, false);
  masters::runModal(shell.session, screen);
}

void openanaprdsal2(Shell& shell) {
  anaprdsal screen(shell, true);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::invr
