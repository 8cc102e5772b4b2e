#pragma once
// The job-card reports of the sales analysis menu: `rptpendingjobcards`
// ("Pending Job-Cards Report"), `rpttotaljobcards` ("Job-Cards Report") and
// `rptwarrentyitems` ("Warrenty Items Report"). A period, View (the
// workbook, the screen staying open) and Exit; the branch is the one the
// report branch switch names (every branch unless it names one).
#include <string>

#include "controls/btn.h"
#include "controls/txt.h"
#include "forms/invr/rptsgodown.h"
#include "programs/service/job_card_reports.h"

namespace orv::forms::invr {

class rptjobcards : public GodownScreen {
 public:
  rptjobcards(Shell& shell, programs::service::JobCardReport which);
  // View: the workbook written, blank when refused or nothing matched (the
  // message said why).
  std::string view();
  controls::txt *date1, *date2;
  controls::btn *cmdview, *cmdexit;

 private:
  programs::service::JobCardReport which_;
};

void openrptpendingjobcards(Shell& shell);
void openrpttotaljobcards(Shell& shell);
void openrptwarrentyitems(Shell& shell);

}  // namespace orv::forms::invr
