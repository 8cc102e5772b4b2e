#pragma once
// The product list `masprd` ("Product Master", menu id `prdmas`): every
// product by name with the particulars of the current one, a search by name
// or product code, make and HSN filters, and Add, Edit and Del.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <map>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/dropdownlst.h"
#include "controls/masters.h"
#include "controls/txt.h"
#include "forms/dispatch.h"

namespace orv::forms::masters {

class masprd : public QDialog {
 public:
  explicit masprd(Shell& shell);

  // Rebuilds the list under the filters as they stand, keeping the place.
  void rebuild();
  // The search: the first product whose trimmed name (or product code)
  // begins with the trimmed text, case counting; none found keeps the row.
  void search(const std::string& text, bool byCode);
  void add();
  void edit();
  void del();

  // The products listed, by code, and the current one ("" when none).
  const std::vector<std::string>& products() const { return codes_; }
  std::string current() const;
  void setCurrent(int row);
  // The panel's value under a caption; "" when the caption is not shown.
  std::string panel(const std::string& caption) const;
  std::vector<std::string> packTypes() const, unitTypes() const;

  controls::clist* list;
  controls::clist *lstpacks, *lstunits;
  controls::txt* txtsearch;
  QComboBox* cmbsearchby;
  QCheckBox *chkmake, *chkhsn;
  controls::dropdownlst* cmbmake;
  controls::txt* txthsn;
  controls::btn *cmdfilter, *cmdadd, *cmdedit, *cmddel, *cmdexit;

 private:
  void showCurrent();
  void keyPressEvent(QKeyEvent* e) override;
  void openEntry(bool addmode);

  Shell& shell_;
  controls::ScreenContext ctx_;
  std::vector<std::string> codes_;
  std::map<std::string, QLabel*> panel_;
  std::string srchcode_;
};

// The main menu's `prdmas`.
void openmasprd(Shell& shell);

}  // namespace orv::forms::masters
