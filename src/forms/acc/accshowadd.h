#pragma once
// `accshowadd`: the receipt and payment voucher entry of a cash or bank
// book. Adds (staying open for the next voucher) or edits (closing after
// the save) one voucher; the save goes through the voucher save, which
// writes the book, ledger and outstanding rows in one unit. A bill-wise
// account's amount is spread with "Adjust Bill To Bill" (accbilldue) on a
// work table the screen holds until the save.
#include <QButtonGroup>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>
#include <functional>
#include <optional>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/vouchers/bill_settlement.h"
#include "programs/vouchers/voucher_plan.h"

namespace orv::forms::acc {

struct VoucherCall {
  std::string book;       // bk21
  std::string key;        // unq21: the voucher to edit; empty when adding
  bool receipt = true;    // payrec21 (adding)
  bool fromBrowser = false;  // showmode
  // The browser's refresh, run after each save with the saved voucher key.
  std::function<void(const std::string& key)> onSaved = {};
};

class accshowadd : public QDialog {
 public:
  accshowadd(Shell& shell, const VoucherCall& call);

  void accountChosen();     // leaving the account list
  void numberLeft();        // leaving the number, cheque date or bank name
  void narrationLeft();     // leaving the narration list: its text into line 1 (adding)
  void discountLeft();
  void tdsLeft();
  void adjustBills();       // "Adjust Bill To Bill"
  bool save();              // "Save"; true when the voucher was written
  // The voucher key last saved (six digits), empty before.
  const std::string& savedKey() const { return savedKey_; }
  bool receipt() const { return receipt_; }
  bool contra() const { return contra_; }
  // The line's bill-to-bill work, when one was made.
  programs::vouchers::BillWork* work() { return work_ ? &*work_ : nullptr; }
  // Opens the bill-to-bill screen on the work; tests replace it.
  std::function<void(programs::vouchers::BillWork&)> openBillToBill;
  // Shows the instalment view of a saved voucher of an instalment account
  // (the account, the voucher's ledger key); tests replace it.
  std::function<void(const std::string& account, const std::string& key)> openInstalments;

  controls::txt *txtdate = nullptr, *txtvn = nullptr, *txtvndt = nullptr;
  controls::dropdownlst* cmbaccount = nullptr;
  controls::lbl *lbladdress = nullptr, *lblcontra = nullptr, *lblbalance = nullptr, *lblvn = nullptr;
  controls::txt* txtnar[4] = {};
  controls::txt *txtamt = nullptr, *txtdisc = nullptr, *txtintr = nullptr, *txtcomm = nullptr, *txttds = nullptr;
  controls::txt* txtbank = nullptr;
  controls::dropdownlst *cmbdiscac = nullptr, *cmbtdsac = nullptr;
  controls::dropdownlst* cmbbranch = nullptr;  // bank books: the voucher's branch
  controls::dropdownlst *cmbnar = nullptr, *cmbagent = nullptr;  // NARINCSBNK, AGTINCSBNK
  controls::lbl *lblnarlist = nullptr, *lblagent = nullptr;
  bool contraBlinking() const { return blink_.isActive(); }
  QButtonGroup* optkind = nullptr;  // 1 RECEIPT, 2 PAYMENT
  QWidget* kindbox = nullptr;
  controls::btn *cmdadjust = nullptr, *cmdsave = nullptr, *cmdexit = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void prepare();          // the voucher's fields at opening and after a save in add mode
  void setCaption();
  void enableAmounts();
  void error(const std::string& message, QWidget* focus, const char* title = "ORV:Error");
  std::optional<Amount> amountOf(controls::txt* box);
  std::string agentShortName();
  bool instalmentAccount(const std::string& code);  // of the chosen agent, while the agent list is in use
  Shell& shell_;
  controls::ScreenContext ctx_;
  VoucherCall call_;
  bool adding_ = true;
  bool receipt_ = true;
  bool bank_ = false;
  bool contra_ = false;
  bool billWise_ = false;
  std::string key_;
  std::string savedKey_;
  std::string typedLine_;  // the first narration line as the user typed it
  std::string generated_;  // the line last built from the number and its parts
  std::optional<Amount> adjusted_;  // A - K at the last adjustment
  std::optional<programs::vouchers::BillWork> work_;
  std::string workAccount_;
  std::string chosen_;  // the account last chosen
  std::string clearingDate_;
  QTimer blink_;
  bool blinkOn_ = false;
};

void openaccshowadd(Shell& shell, const VoucherCall& call);

}  // namespace orv::forms::acc
