#pragma once
// The PDI entry `invbatchshowprdadd` ("Pdi Add/Edit Window"): one vehicle
// of the register added or edited; in the register's opening-stock mode a
// new vehicle is booked on an opening-stock bill of its supplier. The save
// is programs/lines/pdi_entry.h.
#include <QDialog>
#include <QGroupBox>
#include <string>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/lines/pdi_entry.h"

namespace orv::forms::inv {

// What the register hands over: the mode, the vehicle edited, and the make,
// godown and product of the vehicle current in the register.
struct PdiEntryCall {
  bool addmode21 = true;
  std::string code21;
  bool purfeed21 = false;
  std::string make, godown, product;
};

class invbatchshowprdadd : public QDialog {
  Q_OBJECT
 public:
  invbatchshowprdadd(Shell& shell, PdiEntryCall call, QWidget* parent = nullptr);
  // "Save": true when saved (a new vehicle leaves the entry open for the next).
  bool save();
  int saved() const { return saved_; }

  controls::txt *txtpdino, *txtpdidate, *txtchassis, *txtengine, *txtcolour, *txtmodel, *txtmfg, *txtbattery, *txtkey;
  controls::dropdownlst *cmbmake, *cmbmodel, *cmbgodown;
  QGroupBox* grppurchase;
  controls::dropdownlst *cmbparty, *cmbtax;
  controls::txt *txtbillno, *txtbilldate, *txtrate;
  controls::btn *cmdsave, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void fillFromVehicle();
  void proposeNew();
  void proposeBill(const programs::lines::ProposedBill& bill);
  void modelLeft();
  QWidget* boxNamed(const std::string& focus);
  Shell& shell_;
  controls::ScreenContext ctx_;
  PdiEntryCall call_;
  int saved_ = 0;
  std::string make_;  // the make whose models the model list shows
};

void openinvbatchshowprdadd(Shell& shell, const PdiEntryCall& call);

}  // namespace orv::forms::inv
