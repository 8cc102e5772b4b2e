#pragma once
// The product pack unit list `masprdpackunit` ("Product / Packing/ Unit
// Conversion Master", menu id `prdpackuni`).
#include <QCheckBox>
#include <QDialog>
#include <QListWidget>
#include <string>
#include <utility>
#include <vector>
#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/dropdownlst.h"
#include "controls/masters.h"
#include "controls/txt.h"
#include "forms/dispatch.h"

namespace orv::forms::masters {

class masprdpackunit : public QDialog {
 public:
  explicit masprdpackunit(Shell& shell);
  void rebuild();
  void setCurrent(int row);
  void edit();
  void del();
  // The product-pack rows listed (product, pack) and their unit names.
  const std::vector<std::pair<std::string, std::string>>& rows() const { return rows_; }
  std::vector<std::string> unitTypes() const;

  QCheckBox* chkmake;
  controls::dropdownlst* cmbmake;
  controls::clist *lstproducts, *lstunits;
  controls::btn *cmdedit, *cmddel, *cmdexit;

 private:
  void showUnits();
  void keyPressEvent(QKeyEvent* e) override;
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::vector<std::pair<std::string, std::string>> rows_;
};

// The main menu's `prdpackuni`.
void openmasprdpackunit(Shell& shell);

}  // namespace orv::forms::masters
