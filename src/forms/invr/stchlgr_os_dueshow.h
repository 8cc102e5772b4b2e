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
#include "forms/dispatch.h"
#include "programs/stock/agent_outstanding.h"

namespace orv::forms::invr {

class stchlgr_os_dueshow : public controls::ExitOnlyDialog {
 public:
  stchlgr_os_dueshow(Shell& shell, programs::stock::ChallanDuesHandover handover);

  // Works the dues out again and lists them; the current party stays.
  void refreshScreen();
  void reload() { refreshScreen(); }  // "Reload Outstanding"
  std::string print();                // "Print in Style 2": the workbook written
  std::string summaryOnly();          // "Summary Only"
  void chooseParty(int row);
  void chooseBill(bool allParties, int row);
  void buildReceipts();
  void buildProducts();
  void openReceipt(int row);

  const std::vector<programs::accounts::DueRow>& rows() const { return rows_; }
  const programs::accounts::BillList& partyBillList() const { return partyBills_; }
  const programs::accounts::BillList& allBillList() const { return allBills_; }

  controls::clist *AGLST = nullptr, *MASLST = nullptr, *lstparty = nullptr, *lstall = nullptr;
  controls::clist *recdtl = nullptr, *itdtl = nullptr;
  QTabWidget* pgf = nullptr;
  QCheckBox *rcfix = nullptr, *itfix = nullptr;
  controls::txt *totaldue = nullptr, *ptotdue = nullptr, *tot = nullptr, *intr = nullptr;
  controls::txt *tag1 = nullptr, *tag2 = nullptr, *tag3 = nullptr, *tago = nullptr, *BAMT = nullptr;
  controls::btn *cmdPrint = nullptr, *Btn2 = nullptr, *cmdreload = nullptr, *cmdexit = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fillParties();
  void fillPartyBills();
  void fillAllBills();
  void showTotals(const programs::accounts::BillList& list);
  void clearReceipts();
  void clearProducts();

  Shell& shell_;
  controls::ScreenContext ctx_;
  programs::stock::ChallanDuesHandover handover_;
  programs::accounts::DuesOptions options_;
  programs::accounts::DuesNames names_;
  std::vector<programs::accounts::DueRow> rows_;
  programs::accounts::PartyList parties_;
  programs::accounts::BillList partyBills_, allBills_;
  std::vector<programs::accounts::ReceiptLine> receipts_;
  // The current choices; at load they match no row.
  std::string mascd_ = ".ss", bn_ = "xcv34", bndt_ = ".", unq_ = "xx..";
  bool filling_ = false;
};

void openstchlgr_os_dueshow(Shell& shell, programs::stock::ChallanDuesHandover handover);

}  // namespace orv::forms::invr
