#pragma once
// `accbilldue`: "Bill to Bill Outstanding", the spread of one voucher
// line's amount over the open bills of its account. It works on the
// line's BillWork, which the calling screen owns until the voucher is saved,
// and writes nothing to the outstanding table. F3 starts the adjustment of
// the selected bill; "Save" stores it; "Exit" (and Esc) close the screen
// only once the whole amount is spread.
#include <QDialog>
#include <QKeyEvent>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/vouchers/bill_settlement.h"

namespace orv::forms::acc {

class accbilldue : public QDialog {
 public:
  accbilldue(Shell& shell, programs::vouchers::BillWork& work);

  void selectRow(int row);  // fills the fields from the list's line
  void startAdjust();       // F3
  void amountLeft();        // leaving the amount or the side: discount, interest, TDS
  bool saveAdjust();        // "Save"
  bool exitScreen();        // "Exit": closes when the amount is spread

  controls::clist* lstbills = nullptr;
  controls::txt *txtbn = nullptr, *txtbndt = nullptr, *txtbillamt = nullptr, *txtbillcd = nullptr;
  controls::txt *txtamt = nullptr, *txtcd = nullptr, *txtdisc = nullptr, *txtintr = nullptr, *txttds = nullptr;
  controls::txt *txttotal = nullptr, *txtopen = nullptr, *txtadjusted = nullptr, *txtdiscs = nullptr,
                *txtintrs = nullptr, *txttdss = nullptr;
  controls::btn *cmdsave = nullptr, *cmdexit = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  void fillList();
  void setAdjusting(bool on);
  void error(const std::string& message);
  Shell& shell_;
  controls::ScreenContext ctx_;
  programs::vouchers::BillWork& work_;
  int row_ = 0;
  bool adjusting_ = false;
};

// Opens the screen modally on `work` for the account `account` (its name,
// first address line and city make the caption).
void openaccbilldue(Shell& shell, programs::vouchers::BillWork& work);

}  // namespace orv::forms::acc
