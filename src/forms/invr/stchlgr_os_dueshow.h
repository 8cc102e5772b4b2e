#pragma once
// `stchlgr_os_dueshow` ("Outstanding"): the dues of the agents chosen on
// the challan-wise outstanding, from the rows it hands over. It follows the
// accounts dues screen (`duesshow`) with three differences: the rows are the
// hand-over's, not the ledger's; receipts are always set against the bills
// first in, first out, in the rows' order; overdue days count from each
// item's own date. The party list and the Party Wise list of the chosen
// party, every party's items on "All Parties", the receipts recorded
// against the chosen item (a receipt opens its voucher) and its products;
// the detailed report and the party summary. It writes nothing.
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QTabWidget>
#include <vector>

#include "controls/exit_only_dialog.h"
#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/accr/dues_screen.h"
#include "forms/dispatch.h"
#include "programs/stock/agent_outstanding.h"

namespace orv::forms::invr {

class stchlgr_os_dueshow : public accr::DuesScreen<controls::ExitOnlyDialog> {
 public:
  stchlgr_os_dueshow(Shell& shell, programs::stock::ChallanDuesHandover handover);

  // Works the dues out again and lists them; the current party stays.
  void refreshScreen() override;
  std::string print();        // "Print in Style 2": the workbook written
  std::string summaryOnly();  // "Summary Only"

  controls::btn *cmdPrint = nullptr, *Btn2 = nullptr, *cmdreload = nullptr, *cmdexit = nullptr;

 protected:
  void fillPartyBills() override;
  std::string billAmount(const programs::accounts::DueRow& row) const override;

 private:
  void fillParties();
  void fillAllBills();

  controls::ScreenContext ctx_;
  programs::stock::ChallanDuesHandover handover_;
};

void openstchlgr_os_dueshow(Shell& shell, programs::stock::ChallanDuesHandover handover);

}  // namespace orv::forms::invr
