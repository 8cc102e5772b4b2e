#pragma once
// The challan-wise outstanding selection `stchlgr_os` ("Challan Wise
// Outstanding"), opened from the stock reports menu: for the ticked agents
// View gathers their challan rows up to As On and opens the challan dues
// screen on them. The ticks are this seat's own; nothing is written.
#include <optional>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/txt.h"
#include "forms/invr/rptsgodown.h"
#include "programs/stock/agent_outstanding.h"

namespace orv::forms::invr {

class stchlgr_os : public GodownScreen {
 public:
  explicit stchlgr_os(Shell& shell);

  // View: the hand-over (nullopt when refused, the message having said why;
  // the box at fault has the focus). `open` shows the dues screen on it.
  std::optional<programs::stock::ChallanDuesHandover> view(bool open = true);

  controls::txt *txtason, *txtag1, *txtag2, *txtag3;
  controls::dropdownlst* agtlist;
  controls::btn *cmdview, *cmdexit;
};

void openstchlgr_os(Shell& shell);

}  // namespace orv::forms::invr
