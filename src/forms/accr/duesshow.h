#pragma once
// `duesshow`: the dues screen the options screen's Show opens. It computes
// the dues itself (again at each refresh, at "Reload Outstanding" and after
// a voucher opened from it closes) and walks from the summary by agent,
// group, area or financier to the parties of the chosen entry and the
// chosen party's bills, with every party's bills on a second page; the
// receipts adjusted against the chosen bill and its items are listed
// below, and a receipt opens its voucher. Print writes the chosen style.
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QTabWidget>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/accounts/dues.h"
#include "programs/accounts/dues_views.h"

namespace orv::forms::accr {

class duesshow : public QDialog {
 public:
  duesshow(Shell& shell, const programs::accounts::DuesOptions& options);

  // Computes the dues and lists them again; the current choices stay.
  void refreshScreen();
  void reload() { refreshScreen(); }  // "Reload Outstanding"
  void print();                       // "Print in Style N"
  // The choices, as a click in the lists makes them.
  void chooseSummary(int row);
  void chooseParty(int row);
  void chooseBill(bool allParties, int row);
  void buildReceipts();
  void buildProducts();
  void openReceipt(int row);  // double-click or Enter in the receipts list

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
  controls::btn *cmdprint = nullptr, *cmdreload = nullptr, *cmdexit = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fillSummary();
  void fillParties();
  void fillPartyBills();
  void fillAllBills();
  void showAllBills();  // the All Parties list control, once per refresh
  void showTotals(const programs::accounts::BillList& list);
  void clearReceipts();
  void clearProducts();

  Shell& shell_;
  controls::ScreenContext ctx_;
  programs::accounts::DuesOptions options_;
  programs::accounts::DuesSummary kind_;
  programs::accounts::DuesNames names_;
  std::vector<programs::accounts::DueRow> rows_;
  programs::accounts::SummaryList summary_;
  programs::accounts::PartyList parties_;
  programs::accounts::BillList partyBills_, allBills_;
  std::vector<programs::accounts::ReceiptLine> receipts_;
  // The current choices; at load they match no row.
  std::string summaryKey_ = "....", mascd_ = ".ss", bn_ = "xcv34", bndt_ = ".", unq_ = "xx..";
  bool filling_ = false;  // the screen itself is filling a list
  bool allShown_ = false;  // the All Parties list control holds allBills_
};

void openduesshow(Shell& shell, const programs::accounts::DuesOptions& options);

}  // namespace orv::forms::accr
