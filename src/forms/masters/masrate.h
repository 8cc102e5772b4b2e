#pragma once
// The price list `masrate` ("Rate Master", heading "PRICE LIST"): the price
// rows of one product's pack, newest first, their add, edit and delete, and
// the company's rate list workbook.
#include <QCheckBox>
#include <QDialog>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/dropdownlst.h"
#include "controls/screen.h"
#include "forms/dispatch.h"
#include "lib/session.h"
#include "report/xmlobj.h"

namespace orv::forms::masters {

// Writes the rate list through `writer` and shows it: "PRODUCT", "PACKING",
// "RATE", "UNIT RATE", "EFF.DATE", six rows frozen at the top. With no price
// row at all it shows "Products rate not feeded, Please Check!" (title
// "ORV") and writes nothing. Returns the workbook file, empty when none.
std::string printRateList(Session& session, report::xmlobj& writer);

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
  QCheckBox* chkmdversion;  // "M.D. Version": the short price screen
  controls::clist *lstunits, *lstprices;
  controls::btn *cmdadd, *cmdedit, *cmddel, *cmdratelist, *cmdexit;

 private:
  void rebuild();
  void takeProduct();  // the product and pack the list shows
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
