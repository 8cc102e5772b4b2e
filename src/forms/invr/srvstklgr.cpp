/*
 * Collects a model, a party and a date range and hands them to serviceStockLedgerRun, which writes
 * the workbook. The constructor builds the boxes and wires the buttons, and view reads them afresh
 * on each press, so no choice is kept outside the controls.
 */
#include "forms/invr/srvstklgr.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include "controls/lbl.h"
#include "forms/invr/register.h"
#include "forms/invr/rptpendingchallan.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "programs/service/service_reports.h"

namespace orv::forms::invr {

namespace psv = programs::service;
using engine::Value;

srvstklgr::srvstklgr(Shell& shell) : GodownScreen(shell, "srvstklgr", "SRVSTKLGR.SCX") {
  setWindowTitle("Stock Ledger");
  auto* g = new QGridLayout(this);
  g->addWidget(new controls::lbl(this, "lblmodel", "Model Name"), 0, 0);
  prdlist = productList(this, "prdlist");
  g->addWidget(prdlist, 0, 1, 1, 3);
  g->addWidget(new controls::lbl(this, "lblparty", "Party Name"), 1, 0);
  maslist = partyList(this, "maslist", 3);
  g->addWidget(maslist, 1, 1, 1, 3);
  g->addWidget(new controls::lbl(this, "lblfrom", "From"), 2, 0);
  txtfrom = new controls::txt(this, "txtfrom", controls::txt::Kind::Date);
  txtfrom->setMaximumWidth(110);
  // The range opens on the company's dtbegfyr and runs to today, so View can be pressed without
  // typing a date.
  txtfrom->setValue(Value::date(shell.company.dtbegfyr));
  g->addWidget(txtfrom, 2, 1);
  g->addWidget(new controls::lbl(this, "lblto", "To"), 2, 2);
  txtto = new controls::txt(this, "txtto", controls::txt::Kind::Date);
  txtto->setMaximumWidth(110);
  txtto->setValue(Value::date(Date::today().stored()));
  g->addWidget(txtto, 2, 3);
  cmdview = new controls::btn(this, "cmdview", "&View");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdview);
  buttons->addWidget(cmdexit);
  g->addLayout(buttons, 3, 0, 1, 4);
  for (controls::btn* b : {cmdview, cmdexit}) b->setAutoDefault(true);
  connect(cmdview, &QPushButton::clicked, this, [this] { view(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  // Room below the lists for their eight rows to open within the screen.
  g->setRowStretch(4, 1);
  setMinimumSize(560, 340);
  prdlist->setFocus();
}

std::string srvstklgr::view() {
  const auto period = reportPeriod(txtfrom, txtto);
  // The period is settled before the options are filled: when reportPeriod gives none, the run
  // ends here with a blank name and no workbook is begun.
  if (!period) return {};
  psv::ServiceLedgerOptions o;
  // Model and party go on just as the lists hold them; only the dates are tested in this method.
  o.model = prdlist->seleval();
  o.party = maslist->seleval();
  o.from = period->first;
  o.to = period->second;
  return psv::serviceStockLedgerRun(shell_.session, xmlobj_, o);
}

void opensrvstklgr(Shell& shell) {
  // The screen is a local object, so it lives exactly as long as the modal run and its controls
  // are gone once this function returns.
  srvstklgr screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::invr
