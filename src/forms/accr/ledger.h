#pragma once
// `ledger`: the account ledger screen of menu id "lgr", two pages. "View":
// one account's ledger over a period for one branch or all, with running
// balances (worked out in memory, never written into the shared rows),
// the selected line's narration and book, and the drill-down of a line to
// the voucher or document that made it. "Print": the ledger statements of
// one, every or ticked accounts (the ticks are the list's own, never
// written to the account master). The two buttons outside the pages add
// the temporary lines of pending challans and cash bills to this screen's
// view and print only; the shared ledger never holds them.
#include <QButtonGroup>
#include <QDialog>
#include <QKeyEvent>
#include <QTabWidget>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/dropdownlst.h"
#include "controls/lbl.h"
#include "controls/report_controls.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/accr/ledger_panel.h"
#include "forms/dispatch.h"
#include "programs/accounts/ledger.h"
#include "programs/accounts/ledger_print.h"
#include "report/xmlobj.h"

namespace orv::forms::accr {

class ledger : public QDialog, public LedgerPanel {
  Q_OBJECT
 public:
  explicit ledger(Shell& shell);
  ~ledger() override;

  // ---- View page
  void chooseAccount(const std::string& code);  // the drop-down's choice
  void viewLedger();                            // "View"
  void lineChanged();                           // narration, book, vehicle box
  void drillDown();                             // double click on a line
  // Opens on `code` over a period and views it (the trial balance view's
  // drill-down).
  void showAccount(const std::string& code, const std::string& from, const std::string& to);
  const programs::accounts::AccountLedger& shown() const { return shown_; }

  // ---- buttons outside the pages
  void postDueChallans();
  void postCashBills();

  // ---- Print page
  void queryPrintList();
  void printLedger();  // "Print"
  void exitPrint();    // the Print page's "Exit": closes (the list's ticks go with it)
  const programs::accounts::TemporaryLines& temporaryLines() const { return temporary_; }

  QTabWidget* pageframe = nullptr;
  // View page
  controls::dropdownlst* cmbaccount = nullptr;
  controls::txt* txtfrom = nullptr;
  controls::txt* txtto = nullptr;
  controls::branchselect* branchview = nullptr;
  controls::btn* cmdview = nullptr;
  controls::btn* cmdexit = nullptr;
  QWidget* vehiclebox = nullptr;
  controls::txt* txtchallan = nullptr;
  controls::txt* txthyp = nullptr;
  controls::btn* cmdpostchallan = nullptr;
  controls::btn* cmdpostcash = nullptr;
  // Print page
  QButtonGroup* optselection = nullptr;  // 1 Alphabeticaly, 2 Schedule Wise
  controls::dropdownlst* cmbschedule = nullptr;
  QButtonGroup* optmethod = nullptr;     // 1 Single A/c, 2 All A/cs
  QButtonGroup* optmulti = nullptr;      // 1 No, 2 Yes
  QButtonGroup* optsort = nullptr;       // 1 By Name, 2 By City+Name
  controls::dropdownlst* cmbprintacc = nullptr;
  controls::txt* txtpfrom = nullptr;
  controls::txt* txtpto = nullptr;
  controls::branchselect* branchprint = nullptr;
  QButtonGroup* optformat = nullptr;     // 1 Single Column, 2 double column
  QButtonGroup* optpagestyle = nullptr;  // 1 new page, 2 continue
  QButtonGroup* optstatement = nullptr;  // 1 plain, 2 confirmation
  QButtonGroup* optaddress = nullptr;    // 1 Yes, 2 No
  controls::txt* txtlastpage = nullptr;
  controls::txt* txtlastrow = nullptr;
  controls::btn* cmdprint = nullptr;
  controls::btn* cmdpexit = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int result) override;

 private:
  QWidget* buildViewPage();
  QWidget* buildPrintPage();
  void fillList();
  Shell& shell_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
  std::string account_ = "......";  // matches no account until one is chosen
  programs::accounts::AccountLedger shown_;
  programs::accounts::TemporaryLines temporary_;
  std::vector<programs::accounts::LedgerPrintAccount> printList_;
  std::string printSchedule_;
};

void openledger(Shell& shell);

}  // namespace orv::forms::accr
