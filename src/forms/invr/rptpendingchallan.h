#pragma once
// `rptpendingchallan` ("Pending Challan Report"): the challans of a period
// not yet billed, party by party beside each party's ledger amount, for the
// branch the report branch switch names (every branch unless it says one).
#include <optional>
#include <utility>

#include "controls/btn.h"
#include "controls/txt.h"
#include "forms/invr/rptsgodown.h"
#include "programs/stock/pending_challans.h"

namespace orv::forms::invr {

// A period report's controls: its caption, From and To date boxes (today),
// View and Exit, laid out in `screen`'s own grid; the screen connects the
// buttons.
struct PeriodReportControls {
  controls::txt *from, *to;
  controls::btn *view, *exit;
};
PeriodReportControls periodReportControls(QDialog* screen, const QString& caption, const char* fromName,
                                          const char* toName);
// From and To as stored dates; nullopt, the focus on the box, when one is empty.
std::optional<std::pair<std::string, std::string>> reportPeriod(controls::txt* from, controls::txt* to);

class rptpendingchallan : public GodownScreen {
 public:
  explicit rptpendingchallan(Shell& shell);
  // View: the workbook written, blank when refused or nothing is pending
  // (the message said why).
  std::string view();
  controls::txt *txtfrom, *txtto;
  controls::btn *cmdview, *cmdexit;
};

// Opens the report as the sales analysis centre does, with the report
// branch switch on "All Branches" while it is open.
void openrptpendingchallan(Shell& shell);

}  // namespace orv::forms::invr
