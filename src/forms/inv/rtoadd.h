#pragma once
// `inv/rtoadd`: "RTO REGISTRATION", the entry of one vehicle registration
// (add or edit): the parties, the vehicle (the make, model and vehicle
// lists of the cover notes), the charges with the RTO worked out from the
// price on leaving each figure, the buyer's receipt, and whether it is
// posted; saved by programs/posting/registration_posting.h. Add mode stays
// open for the next registration; edit mode closes after its save.
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <memory>
#include <string>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "forms/inv/vehicle_choice.h"
#include "programs/posting/registration_posting.h"

namespace orv::forms::inv {

// What the browser or the ledger hands over, and what comes back: the key
// to show again (a key no registration has after add mode).
struct RegistrationHandOver {
  std::string unq21 = "...";
  bool addMode = true;
};

class rtoadd : public QDialog {
  Q_OBJECT
 public:
  rtoadd(Shell& shell, const RegistrationHandOver& handOver, QWidget* parent = nullptr);
  ~rtoadd() override;

  bool refused() const { return refused_; }
  bool save();
  void calculate();
  programs::posting::Registration registrationOfBoxes() const;
  const RegistrationHandOver& handOver() const { return handOver_; }

  controls::txt *txtslno, *txtdate, *txtregno;
  controls::dropdownlst *cmbdebit, *cmbcredit;
  QComboBox* cmbposting;
  std::unique_ptr<VehicleChoice> vehicles;
  controls::txt* txtchessdtl;
  controls::txt *txtpname, *txtpadd1, *txtpcity;
  controls::txt *txtprice, *txtrtoper, *txtrto, *txthypfee, *txtnumplate, *txtsmart, *txtregfee, *txtgreen, *txtoth,
      *txtoffexp, *txtamount;
  controls::txt *txtrecno, *txtrecdate, *txtrecamt;
  controls::btn *cmdsave, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void prepareNew(bool afterSave);
  void load(const programs::posting::Registration& r);
  void debitChosen();

  Shell& shell_;
  controls::ScreenContext ctx_;
  RegistrationHandOver handOver_;
  bool refused_ = false;
  bool loading_ = false;
};

RegistrationHandOver openrtoadd(Shell& shell, const RegistrationHandOver& handOver);

}  // namespace orv::forms::inv
