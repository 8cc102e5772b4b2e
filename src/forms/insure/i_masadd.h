#pragma once
// `i_masadd` "Insurance Master", Add Mode or Edit Mode: one policy. In add
// mode the due date follows the issue date and the installment type each
// time the focus leaves the installment list; an edit never recomputes it.
// Leaving the policy type on General disables the maturity boxes for as
// long as the screen is open (what they hold is still saved). "Save"
// saves and closes; "Exit" closes without saving.
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <string>

#include "controls/btn.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"

namespace orv::forms::insure {

// What the browser hands over: `addmode21`, and `code21` the policy being
// edited ("xxxxxx" for a new one); after a save `code21` holds the saved
// policy's code.
struct PolicyHandOver {
  bool addmode21 = true;
  std::string code21 = "xxxxxx";
};

class i_masadd : public QDialog {
  Q_OBJECT
 public:
  i_masadd(Shell& shell, const PolicyHandOver& handOver, QWidget* parent = nullptr);
  // Save as the button does; true when the policy was written.
  bool save();
  const PolicyHandOver& handOver() const { return handOver_; }
  // The first due date from the issue date and the installment type (add
  // mode only), as leaving the installment list does.
  void installmentLeft();
  // Leaving the policy type list.
  void policyTypeLeft();

  controls::lbl *lblheading, *lblmode;
  controls::txt *txtname, *txtcompany, *txtamt, *txtidate, *txtmamt, *txtmdate, *txtpamt, *txtduedate;
  controls::txt *txtwarnbef, *txtwarnaft, *txtremark, *txtremark2, *txtagtname, *txtagtcode, *txttableno;
  QComboBox *cmbpolicytype, *cmbinsttype;
  controls::btn *cmdsave, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void load();
  Shell& shell_;
  controls::ScreenContext ctx_;
  PolicyHandOver handOver_;
};

// Opens the entry as the browser's Add or Edit does; the hand-over after it.
PolicyHandOver openi_masadd(Shell& shell, const PolicyHandOver& handOver);

}  // namespace orv::forms::insure
