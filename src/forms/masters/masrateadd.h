#pragma once
// The price row entry `masrateadd` ("Price Master") and the price list
// `masrate` (menu id `pricemas`).
#include <QDialog>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/dropdownlst.h"
#include "controls/masters.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "report/xmlobj.h"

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

class masrate : public QDialog {
 public:
  explicit masrate(Shell& shell);
  // Choosing a row of the product-and-pack list.
  void choose(const std::string& product, const std::string& pack);
  void add();
  void edit();
  void del();
  std::string rateList();

  // The price rows shown, newest first, and the current one.
  const std::vector<std::string>& rows() const { return codes_; }
  std::string current() const;
  std::vector<std::string> unitTypes() const;

  controls::dropdownlst* cmbproduct;
  controls::clist *lstunits, *lstprices;
  controls::btn *cmdadd, *cmdedit, *cmddel, *cmdratelist, *cmdexit;

 private:
  void rebuild();
  void openEntry(bool addmode);
  void keyPressEvent(QKeyEvent* e) override;

  Shell& shell_;
  controls::ScreenContext ctx_;
  report::xmlobj writer_;
  std::string prdcd_ = "xx", packcd_;
  bool inProductChange_ = false;
  std::vector<std::string> codes_;
};

// The main menu's `pricemas`.
void openmasrate(Shell& shell);

}  // namespace orv::forms::masters
