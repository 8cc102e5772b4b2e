#pragma once
// `accemode`: "SELECT ENTRY MODE" between a book's browser and its voucher
// entry. "Receipts" and "Payments" open the entry for the kept book and
// mode; the screen stays open when the entry closes, so that the user can
// choose again; "Exit" (or Esc) closes it.
#include <QDialog>
#include <functional>

#include "controls/btn.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "forms/acc/accshowadd.h"
#include "forms/dispatch.h"

namespace orv::forms::acc {

class accemode : public QDialog {
 public:
  // `call` holds the kept book, key and mode (addmode21, bk21, unq21).
  accemode(Shell& shell, const VoucherCall& call, QWidget* parent = nullptr);

  void receipts();
  void payments();
  // Opens the voucher entry; tests replace it.
  std::function<void(const VoucherCall&)> openEntry;

  controls::lbl* lblhead;
  controls::btn *cmdreceipts, *cmdpayments, *cmdexit;

 private:
  void open(bool receipt);
  Shell& shell_;
  controls::ScreenContext ctx_;
  VoucherCall call_;
};

void openaccemode(Shell& shell, const VoucherCall& call);

}  // namespace orv::forms::acc
