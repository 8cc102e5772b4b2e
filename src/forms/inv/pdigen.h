#pragma once
// The vehicle register of the menu item `pdigen`: the chooser "Entry Mode"
// (PDI entry or opening stock), the register "Godown Inward & Outward"
// with the current vehicle's purchases, sales, challans and godown, and
// the "PDI Swap" window that puts another vehicle on a document row. The
// work is programs/lines/vehicle_register.h; these screens show it.
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/dropdownlst.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/lines/vehicle_register.h"

namespace orv::forms::inv {

class pdiregister : public QDialog {
  Q_OBJECT
 public:
  pdiregister(Shell& shell, bool openingStock, QWidget* parent = nullptr);

  void rebuild(const std::string& keep = {});
  void setCurrent(int row);
  std::string current() const;
  void add();
  void edit();
  void del();
  void swap(programs::lines::HistoryKind kind);
  void updateProduct();
  void fillGodowns();
  const programs::lines::VehicleRegister& data() const { return register_; }

  QCheckBox *chkmodel, *chkdate;
  controls::dropdownlst *cmbmake, *cmbmodel;
  controls::txt* txtdate;
  controls::btn *cmddatewise, *cmdpdiwise, *cmdreload;
  controls::clist *lstvehicles, *lstpurchases, *lstsales, *lstchallans;
  QLabel* lblgodown;
  controls::btn *cmdadd, *cmdedit, *cmddel, *cmdchsales, *cmdchchallan, *cmdchpur, *cmdupdprd, *cmdgodown, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void showHistories();
  programs::lines::RegisterFilter filter() const;
  Shell& shell_;
  controls::ScreenContext ctx_;
  bool openingStock_;
  programs::lines::RegisterOrder order_ = programs::lines::RegisterOrder::DateWise;
  programs::lines::VehicleRegister register_;
  programs::lines::VehicleHistory shown_;
  std::string make_;  // the make whose models the model list shows
};

class pdiswap : public QDialog {
  Q_OBJECT
 public:
  pdiswap(Shell& shell, programs::lines::SwapRow row, QWidget* parent = nullptr);
  void save();
  bool swapped() const { return swapped_; }

  QLabel* lblcurrent;
  controls::clist* lstvehicles;
  controls::btn *cmdsave, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  programs::lines::SwapRow row_;
  std::vector<programs::lines::OfferedVehicle> offers_;
  bool swapped_ = false;
};

class invbatchmode : public QDialog {
  Q_OBJECT
 public:
  explicit invbatchmode(Shell& shell, QWidget* parent = nullptr);
  void open(bool openingStock);

  QLabel* lblheading;
  controls::btn *cmdpdi, *cmdopening, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
};

// The menu's `pdigen`: the chooser.
void openinvbatchmode(Shell& shell);
// The register and the swap, as the chooser and the register open them.
void openpdiregister(Shell& shell, bool openingStock);
bool openpdiswap(Shell& shell, const programs::lines::SwapRow& row);

}  // namespace orv::forms::inv
