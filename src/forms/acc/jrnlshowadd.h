#pragma once
// `jrnlshowadd`: the journal voucher entry ("Journal Entry Mode"). Shows the
// lines of one voucher of book "J01" and adds, edits and deletes them one
// at a time; every save and delete goes through the journal save, which
// posts the whole voucher again in one unit. A line of a bill-wise account
// is spread over its bills with "Adjust Bill To Bill" (accbilldue) first.
//
// Leaving through Exit with unequal totals asks first; Yes removes a new
// voucher and puts a voucher opened for editing back as it was when the
// screen opened.
#include <QDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <functional>
#include <optional>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/dropdownlst.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/journal/journal_list.h"
#include "programs/journal/journal_save.h"
#include "programs/vouchers/bill_settlement.h"

namespace orv::forms::acc {

class jrnlshowadd : public QDialog {
 public:
  // `unq21`: "new unq" or the six-digit key of the voucher to show.
  // `addmode21` is kept and has no further effect.
  jrnlshowadd(Shell& shell, const std::string& unq21, bool addmode21);

  void addLine();      // "Add (F2)"
  void editLine();     // "Edit (F3)"
  void deleteLine();   // "Del (F4)"
  bool exitScreen();   // "Exit": true when the screen closed
  void exitEntry();    // "Exit From Entry"
  void dateLeft();
  void accountChosen();
  bool amountEntered();  // the one-line-per-account check; false when refused
  void adjustBills();    // "Adjust Bill To Bill"
  bool save();           // "Save"; true when the line was written

  const std::string& voucherKey() const { return key_; }
  bool entryOpen() const;
  // Opens the bill-to-bill screen on the work; tests replace it.
  std::function<void(programs::vouchers::BillWork&)> openBillToBill;

  controls::clist* lstjournal = nullptr;
  controls::txt *txtdrtot = nullptr, *txtcrtot = nullptr;
  controls::btn *cmdadd = nullptr, *cmdedit = nullptr, *cmddel = nullptr, *cmdexit = nullptr;
  QWidget *listpage = nullptr, *buttonpage = nullptr, *entrypage = nullptr;
  controls::txt *txtdate = nullptr, *txtdvn = nullptr, *txtcity = nullptr, *txtamt = nullptr;
  controls::dropdownlst* cmbparty = nullptr;
  QListWidget* lstdrcr = nullptr;  // "Debit" / "Credit"
  controls::txt* txtnar[4] = {};
  QListWidget* lstnar = nullptr;   // the pre-fed narrations
  controls::txt *txtdisc = nullptr, *txtintr = nullptr, *txttds = nullptr;
  controls::dropdownlst *cmbdiscac = nullptr, *cmbtdsac = nullptr;
  controls::btn *cmdsave = nullptr, *cmdexitentry = nullptr, *cmdadjust = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;  // Esc and the window's close: as Exit

 private:
  void buildList(bool first);
  void loadLine(int row);
  void openEntry(bool adding);
  void setCredit(bool credit);
  bool credit() const;
  void error(const std::string& message, QWidget* focus);
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::string key_;
  bool openedNew_ = true;
  bool adding_ = true;  // contadd
  std::string loadedAccount_ = "xx", loadedDate_;
  bool dvnProposed_ = true;
  programs::journal::JournalSnapshot opened_;
  std::vector<programs::journal::JournalListLine> shown_;
  std::vector<programs::journal::JournalLine> lines_;  // the stored lines, as shown
  std::optional<programs::vouchers::BillWork> work_;
  std::string workAccount_;
  int narrationBox_ = 0;  // the box F7 came from
};

void openjrnlshowadd(Shell& shell, const std::string& unq21, bool addmode21);

}  // namespace orv::forms::acc
