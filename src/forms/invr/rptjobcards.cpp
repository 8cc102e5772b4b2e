#include "forms/invr/rptjobcards.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include "controls/lbl.h"
#include "forms/invr/stkrpts.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"

namespace orv::forms::invr {

namespace psv = programs::service;
using engine::Value;
using psv::JobCardReport;

namespace {

struct JobCardScreen {
  const char* name;
  const char* file;
  const char* caption;
};

JobCardScreen jobCardScreen(JobCardReport which) {
  switch (which) {
    case JobCardReport::Pending: return {"rptpendingjobcards", "RPTPENDINGJOBCARDS.SCX", "Pending Job-Cards Report"};
    case JobCardReport::Totals: return {"rpttotaljobcards", "RPTTOTALJOBCARDS.SCX", "Job-Cards Report"};
    case JobCardReport::Warranty: break;
  }
  return {"rptwarrentyitems", "RPTWARRENTYITEMS.SCX", "Warrenty Items Report"};
}

void openJobCards(Shell& shell, JobCardReport which) {
  rptjobcards screen(shell, which);
  masters::runModal(shell.session, screen);
}

}  // namespace

rptjobcards::rptjobcards(Shell& shell, JobCardReport which)
    : GodownScreen(shell, jobCardScreen(which).name, jobCardScreen(which).file), which_(which) {
  const JobCardScreen screen = jobCardScreen(which);
  setWindowTitle(screen.caption);
  auto* g = new QGridLayout(this);
  g->addWidget(new controls::lbl(this, "lblcaption", screen.caption), 0, 0, 1, 4);
  g->addWidget(new controls::lbl(this, "lblfrom", "From"), 1, 0);
  date1 = new controls::txt(this, "date1", controls::txt::Kind::Date);
  date1->setMaximumWidth(110);
  date1->setValue(Value::date(Date::today().stored()));
  g->addWidget(date1, 1, 1);
  g->addWidget(new controls::lbl(this, "lblto", "To"), 1, 2);
  date2 = new controls::txt(this, "date2", controls::txt::Kind::Date);
  date2->setMaximumWidth(110);
  date2->setValue(Value::date(Date::today().stored()));
  g->addWidget(date2, 1, 3);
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
  date1->setFocus();
}

std::string rptjobcards::view() {
  const Date from = Date::fromStored(date1->value().asText()), to = Date::fromStored(date2->value().asText());
  if (from.empty() || to.empty()) {
    (from.empty() ? date1 : date2)->setFocus();
    return {};
  }
  const ReportBranchSwitch& s = reportBranchSwitch(shell_.session);
  psv::JobCardOptions o;
  o.from = from.stored();
  o.to = to.stored();
  o.branchWise = s.rpt_branchWise == 1;
  o.branch = o.branchWise ? s.rpt_branchCode : std::string();
  return psv::jobCardReportRun(shell_.session, xmlobj_, which_, o);
}

void openrptpendingjobcards(Shell& shell) { openJobCards(shell, JobCardReport::Pending); }
void openrpttotaljobcards(Shell& shell) { openJobCards(shell, JobCardReport::Totals); }
void openrptwarrentyitems(Shell& shell) { openJobCards(shell, JobCardReport::Warranty); }

}  // namespace orv::forms::invr
