#pragma once
// `i_trnadd` "Insurance Payment", Add Mode or Edit Mode: one premium paid.
// The cheque boxes are open only while the mode is "Cheque"; what they hold
// is saved whichever mode is chosen. "Save" saves and closes, "Exit" closes
// without saving.
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <string>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"

namespace orv::forms::insure {

// What the browser hands over: `addmode21`, and `unq21` the payment being
// edited (a placeholder matching no payment for a new one).
struct PaymentHandOver {
  bool addmode21 = true;
  std::string unq21 = "xxxxxx";
};

class i_trnadd : public QDialog {
  Q_OBJECT
 public:
  i_trnadd(Shell& shell, const PaymentHandOver& handOver, QWidget* parent = nullptr);
  bool save();
  const PaymentHandOver& handOver() const { return handOver_; }
  // "Cheque" opens the bank, cheque number and date boxes, "Cash" closes them.
  void paymodeChanged();

  controls::lbl* lblmode;
  controls::dropdownlst* cmbpolicy;
  controls::txt *txtcompany, *txtdate, *txtbank, *txtchqno, *txtchqdate, *txtamt, *txtprecno, *txtdesa, *txtdesb;
  QComboBox* cmbpaymode;
  controls::btn *cmdsave, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void showCompany();
  Shell& shell_;
  controls::ScreenContext ctx_;
  PaymentHandOver handOver_;
};

// Opens the entry as the browser's Add or Edit does; the hand-over after it.
PaymentHandOver openi_trnadd(Shell& shell, const PaymentHandOver& handOver);

}  // namespace orv::forms::insure
