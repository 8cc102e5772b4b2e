#pragma once
// The serial list `masbatch` (menu id `batchmas`): the serials of one
// product in one pack, the purchase bills that brought the current one in
// and the sales bills that took it out, and Add, Edit and Del.
#include <QDialog>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/dropdownlst.h"
#include "forms/dispatch.h"

namespace orv::forms::masters {

class masbatch : public QDialog {
 public:
  explicit masbatch(Shell& shell);
  // "Show Product Details": the packs of the product shown in the list.
  void showProductDetails();
  // Choosing a product clears the pack; choosing a pack fills the serials.
  void chooseProduct(const std::string& product);
  void choosePack(const std::string& pack);
  void setCurrent(int row);
  void add();
  void edit();
  void del();

  const std::vector<std::string>& serials() const { return codes_; }
  std::string current() const;
  // The rows of the two histories: bill, date, quantity, party.
  std::vector<std::vector<std::string>> purchaseHistory() const, salesHistory() const;

  controls::dropdownlst *cmbproduct, *cmbpack;
  controls::clist *lstserials, *lstpurchases, *lstsales;
  controls::btn *cmddetails, *cmdadd, *cmdedit, *cmddel, *cmdexit;

 private:
  void rebuildSerials();
  void showHistories();
  void openEntry(bool addmode);
  void keyPressEvent(QKeyEvent* e) override;

  Shell& shell_;
  controls::ScreenContext ctx_;
  std::string prdcd_ = "xx", packCode_ = "...", shownProduct_;
  std::vector<std::string> codes_;
  bool inChange_ = false;
};

// The main menu's `batchmas`.
void openmasbatch(Shell& shell);

}  // namespace orv::forms::masters
