#pragma once
// The price row entry `masrateadd` ("Price Master"): a row with tax-inclusive
// purchase and sales rates, from which the rates before tax, the tax amounts
// and the net sales rate are derived.
#include <QDialog>
#include <string>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/masters.h"
#include "controls/txt.h"

namespace orv::forms::masters {

class masrateadd : public QDialog {
 public:
  // Reads `addmode`, `code21` (the row to edit), `prdcode21` and `pkcode21`.
  explicit masrateadd(controls::MasterCall& call);
  // Save: the row with its derived figures; `code21` holds its code and the
  // screen closes. Nothing refuses it.
  void save();

  // The live figures of the screen, run by every change of their boxes.
  void purchaseFromPaid();   // P1
  void purchaseFromGross();  // P2
  void salesFromPaid();      // S1
  void salesFromGross();     // S2
  void categoryChanged();

  controls::txt *txteffdate, *txtvat, *txtcst, *txtmrp, *txtmargin;
  controls::txt *txtpvatpaid, *txtpuradl, *txtpgross, *txtptax;
  controls::txt *txtsvatpaid, *txtsgross, *txtschless, *txtrcvless, *txtnet, *txtstax, *txtnetpaid;
  controls::dropdownlst* cmbtax;
  controls::btn *cmdsave, *cmdexit;

 private:
  double rate() const;
  double cstRate() const;

  controls::MasterCall& call_;
  controls::ScreenContext ctx_;
  bool addmode_;
  bool inCategoryChange_ = false;
  std::string code_, product_, pack_;
};

}  // namespace orv::forms::masters
