#pragma once
// The challan-wise ledger screen `stchlgr` ("Challan Wise Ledger"), opened
// from the stock reports menu: for the ticked agents the ledger, the PO
// summary and the FIFO interest sheet, and for the highlighted agent the
// challan and invoice difference list (programs/stock/agent_challans.h).
// The ticks are this seat's own; the screen writes nothing but workbooks.
#include <QCheckBox>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/txt.h"
#include "forms/invr/rptsgodown.h"
#include "programs/stock/agent_challans.h"

namespace orv::forms::invr {

class stchlgr : public GodownScreen {
 public:
  explicit stchlgr(Shell& shell);

  // The buttons' runs; each returns the workbooks written (none when the
  // run was refused, the message having said why).
  std::vector<std::string> view();
  std::vector<std::string> poSummary();
  std::vector<std::string> interestSheet();
  std::string differenceList();
  // Leaving the agent list: the rate and credit days of the highlighted
  // agent's account into their boxes.
  void takeAgentTerms();

  controls::txt *txtfrom, *txtto, *txtrate, *txtcrday;
  controls::dropdownlst* agtlist;
  QCheckBox *chkinterest, *chkdp;
  controls::btn *cmdview, *cmddiff, *cmdposum, *cmdintsheet, *cmdexit;

 private:
  // The boxes' values; nullopt (the box has the focus back) when a date is
  // missing.
  std::optional<programs::stock::ChallanOptions> options();
  std::vector<std::string> run(programs::stock::ChallanOutput output);
};

void openstchlgr(Shell& shell);

}  // namespace orv::forms::invr
