/*
 * Runs three job-card reports through one screen class. The `JobCardReport` value given at opening
 * picks the screen's name, file and caption, and is kept in `which_` to choose the run when View
 * is pressed. View joins the period of the two boxes with the session's branch switch.
 */
#include "forms/invr/rptjobcards.h"

#include "forms/invr/rptpendingchallan.h"
#include "forms/invr/stkrpts.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"

namespace orv::forms::invr {

namespace psv = programs::service;
using psv::JobCardReport;

namespace {

struct JobCardScreen {
  const char* name;
  const char* file;
  const char* caption;
};

// Warranty leaves the switch and takes the final return, so the function returns a value on every
// path.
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
  // Looked up again because the base class needed the name and file before this body could hold a
  // local.
  const JobCardScreen screen = jobCardScreen(which);
  setWindowTitle(screen.caption);
  const PeriodReportControls c = periodReportControls(this, screen.caption, "date1", "date2");
  date1 = c.from;
  date2 = c.to;
  cmdview = c.view;
  cmdexit = c.exit;
  connect(cmdview, &QPushButton::clicked, this, [this] { view(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
}

// Reads the branch switch on each press, so a run follows its state at that moment.
std::string rptjobcards::view() {
  const auto period = reportPeriod(date1, date2);
  if (!period) return {};
  const ReportBranchSwitch& s = reportBranchSwitch(shell_.session);
  psv::JobCardOptions o;
  o.from = period->first;
  o.to = period->second;
  // Only the value 1 narrows the report; with 2, for example, `branchWise` is false and the branch
  // is passed blank.
  o.branchWise = s.rpt_branchWise == 1;
  o.branch = o.branchWise ? s.rpt_branchCode : std::string();
  return psv::jobCardReportRun(shell_.session, xmlobj_, which_, o);
}

void openrptpendingjobcards(Shell& shell) { openJobCards(shell, JobCardReport::Pending); }
void openrpttotaljobcards(Shell& shell) { openJobCards(shell, JobCardReport::Totals); }
void openrptwarrentyitems(Shell& shell) { openJobCards(shell, JobCardReport::Warranty); }

}  // namespace orv::forms::invr
