#pragma once
// `rptpendingchallan` ("Pending Challan Report"): the challans of a period
// not yet billed, party by party beside each party's ledger amount, for the
// branch the report branch switch names (every branch unless it says one).
#include "controls/btn.h"
#include "controls/txt.h"
#include "forms/invr/rptsgodown.h"
#include "programs/stock/pending_challans.h"

namespace orv::forms::invr {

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
