#pragma once
// The product entry `masprdadd` ("Product Master", "Addition" or
// "Modification"): one product of `mprd` with the packs it is traded in.
// The rules of the save live in programs/masters/products.h; the screen
// gathers what was typed, starts a new product blank (the boxes' start
// values, the lists' last choice), and keeps the two pack lists.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QListWidget>
#include <map>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/lbl.h"
#include "controls/masters.h"
#include "controls/txt.h"

namespace orv::forms::masters {

class masprdadd : public QDialog {
 public:
  // Reads `addmode`, `code21` and `frmmaster` from the call's hand-over
  // values and the business type from the company's settings.
  explicit masprdadd(controls::MasterCall& call);

  // Save: true when the product was written; `code21` then holds its code
  // and `lblsaved` says "<NAME> Saved". An add opened from the product list
  // prepares the next product, every other save closes the screen.
  bool save();
  // ">" and "<" on the highlighted pack of each list.
  void selectPack();
  void unselectPack();
  // The "..." button after the pack entry screen: packs re-read, the
  // selection kept.
  void reloadPacks();

  int busstype() const { return busstype_; }
  bool vehiclePanelShown() const { return vehiclePanel_ != nullptr && !vehiclePanel_->isHidden(); }
  // Whether the row of a caption ("Unit Weight") is shown: the caption and
  // its box go together.
  bool rowShown(const QString& caption) const;
  std::vector<std::string> selectedPacks() const;

  controls::txt *txtname, *txticode, *txtpack, *txthsn, *txtagcomm, *txtmarginp, *txtmargin, *txtstkround,
      *txtdozwght;
  controls::dropdownlst *cmbtax, *cmbmake, *cmbgrp, *cmblct, *cmbunit;
  QCheckBox *chklotwise, *chkigpur, *chkservprd, *chketop;
  QComboBox *cmbrateon, *cmbprateon, *cmbvaton, *cmbagcommtyp;
  QListWidget *lstavailable, *lstselected;
  controls::btn *cmdselect, *cmdunselect, *cmdpack, *cmdsave, *cmdexit;
  controls::lbl* lblsaved;
  // Vehicle fields by field name ("ccpower", "comps1" ...; "dozwght" the
  // vehicle's gross weight).
  std::map<std::string, controls::txt*> vehicle;

 private:
  void load(const std::string& product);
  void prepareNew();
  void fillPackLists(const std::vector<std::string>& selected);
  void lotwiseChanged();
  controls::dropdownlst* codeList(const char* name, const char* alias, const char* invoke);

  controls::MasterCall& call_;
  controls::ScreenContext ctx_;
  int busstype_ = 0;
  bool addmode_ = true;
  bool frmmaster_ = false;
  std::string code_;  // the product edited
  QWidget* vehiclePanel_ = nullptr;
  QFormLayout* form_ = nullptr;
  std::map<std::string, std::string> packNames_;  // code -> name
};

// Registers the screen for the drop-down lists of products (key "prd",
// menu id "prdmas").
void registerMasprdadd();

}  // namespace orv::forms::masters

namespace orv::forms::masters {

// Registers every entry screen of the product-side masters with the master
// dispatcher: products ("prd"), tax categories ("tax"), units ("unit") and
// serials ("bch").
void registerProductSideMasters();

}  // namespace orv::forms::masters
