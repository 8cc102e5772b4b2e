#pragma once
// `installmentview` ("Installment "): after a voucher of an instalment
// account is saved, its unpaid instalments with what the voucher paid of
// each ("Received Amt"), with totals, and their bills; choosing a bill shows
// its product text, and the voucher's amount ("Receipt Amount"). It only shows; "Exit" or Esc closes it.
#include <QDialog>
#include <string>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "forms/dispatch.h"
#include "programs/vouchers/instalment_view.h"

namespace orv::forms::acc {

class installmentview : public QDialog {
 public:
  // `voucherKey`: cbjUnq21, the voucher's ledger key.
  installmentview(Shell& shell, const std::string& account, const std::string& voucherKey, QWidget* parent = nullptr);
  void billChosen();
  const programs::vouchers::InstalmentView& view() const { return view_; }
  controls::clist *lstinst, *lstbills;
  controls::lbl *lblproduct, *lblreceipt;
  controls::btn* cmdexit;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  programs::vouchers::InstalmentView view_;
};

void openinstallmentview(Shell& shell, const std::string& account, const std::string& voucherKey);

}  // namespace orv::forms::acc
