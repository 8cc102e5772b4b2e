#pragma once
// What the two dues screens, the accounts `duesshow` and the challan-wise
// `stchlgr_os_dueshow`, share: the summary, party and bill lists with their
// totals, the chosen bill's amount, the receipts adjusted against it (a
// receipt opens its voucher) and its products, each of those two lists
// with its "Fix" box. Each screen builds its own window from these pieces
// and says how its dues are worked out, how the chosen party's bills are
// listed and which amount of a bill is its "BILL AMOUNT".
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/exit_only_dialog.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/accounts/dues.h"
#include "programs/accounts/dues_views.h"

namespace orv::forms::accr {

template <class Dialog>
class DuesScreen : public Dialog {
 public:
  template <class... DialogArgs>
  explicit DuesScreen(Shell& shell, DialogArgs&&... args) : Dialog(std::forward<DialogArgs>(args)...), shell_(shell) {}

  // Works the dues out again and lists them; the current choices stay.
  virtual void refreshScreen() = 0;
  void reload() { refreshScreen(); }  // "Reload Outstanding"
  void chooseParty(int row);
  void chooseBill(bool allParties, int row);
  void buildReceipts();
  void buildProducts();
  void openReceipt(int row);  // double-click, Enter or F3 in the receipts list

  const std::vector<programs::accounts::DueRow>& rows() const { return rows_; }
  const programs::accounts::BillList& partyBillList() const { return partyBills_; }
  const programs::accounts::BillList& allBillList() const { return allBills_; }
  const std::vector<programs::accounts::ReceiptLine>& receiptLines() const { return receipts_; }

  controls::clist *AGLST = nullptr, *MASLST = nullptr, *lstparty = nullptr, *lstall = nullptr;
  controls::clist *recdtl = nullptr, *itdtl = nullptr;
  QTabWidget* pgf = nullptr;
  QCheckBox *rcfix = nullptr, *itfix = nullptr;
  controls::txt *totaldue = nullptr, *ptotdue = nullptr, *tot = nullptr, *intr = nullptr;
  controls::txt *tag1 = nullptr, *tag2 = nullptr, *tag3 = nullptr, *tago = nullptr, *BAMT = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

  // The chosen party's bills listed again.
  virtual void fillPartyBills() = 0;
  // The "BILL AMOUNT" of the chosen bill.
  virtual std::string billAmount(const programs::accounts::DueRow& row) const = 0;

  // ---- the window's pieces, created in the order they are laid out
  // The summary and party lists with the sums beside them, the Party Wise
  // and All Parties bill lists under their tabs, and the bill totals: the
  // window's layout, to which the screen adds the bottom row.
  struct ListShape {
    const char* summaryWidths;
    const char* partyWidths;
    int summaryStretch, partyStretch;
    const char* tabsName;
    const char* partyBillsName;
    const char* partyBillsWidths;
    const char* allBillsName;
    const char* allBillsWidths;
    std::vector<std::string> ageingHeadings;
  };
  QVBoxLayout* dueLists(const ListShape& shape);
  // "BILL AMOUNT" and under it the buttons `makeButtons` makes, a row each,
  // into `bottom`.
  void sideButtons(QHBoxLayout* bottom, const std::function<std::vector<controls::btn*>()>& makeButtons);
  // "Total Dues" and "Party Wise Dues".
  QGridLayout* sumsGrid();
  // "Net Due", "Interest" and the ageing totals.
  QHBoxLayout* totalsRow();
  // The receipts and products lists with their Fix boxes, into `bottom`.
  void detailLists(QHBoxLayout* bottom);
  // "BILL AMOUNT" at the top of the buttons' grid.
  QGridLayout* billAmountGrid();
  // The lists' least height, their keys watched, the choices followed.
  void watchLists(int minimumHeight);

  // The party list filled from parties_, the current party chosen again.
  void listParties();
  void showTotals(const programs::accounts::BillList& list);
  void clearReceipts();
  void clearProducts();

  Shell& shell_;
  programs::accounts::DuesOptions options_;
  programs::accounts::DuesNames names_;
  std::vector<programs::accounts::DueRow> rows_;
  programs::accounts::PartyList parties_;
  programs::accounts::BillList partyBills_, allBills_;
  std::vector<programs::accounts::ReceiptLine> receipts_;
  // The current choices; at load they match no row.
  std::string mascd_ = ".ss", bn_ = "xcv34", bndt_ = ".", unq_ = "xx..";
  bool filling_ = false;  // the screen itself is filling a list
};

extern template class DuesScreen<QDialog>;
extern template class DuesScreen<controls::ExitOnlyDialog>;

}  // namespace orv::forms::accr
