#pragma once
// The multiple chassis pick `invautosalebchadd` ("Select Multiple Chessis
// for Sales "): the vehicles the line may take, in PDI number order; Space
// ticks a row and moves to the search box, a digit typed on the list
// searches by PDI number, Enter in the search box finds a number and goes
// back to the list. "Save & Exit" hands the ticked vehicles back, "Cancel
// Entry" (or Esc) none. It writes no table.
#include <QDialog>
#include <QLabel>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/lines/vehicle_pick.h"

namespace orv::forms::inv {

class invautosalebchadd : public QDialog {
  Q_OBJECT
 public:
  invautosalebchadd(Shell& shell, std::vector<programs::lines::OfferedVehicle> vehicles, QWidget* parent = nullptr);

  // The vehicles handed back: the ticked ones after "Save & Exit", none
  // after "Cancel Entry".
  const std::vector<std::string>& chosen() const { return chosen_; }
  void saveAndExit();
  void cancelEntry();
  // Space on the highlighted row; Enter in the search box.
  void toggleCurrent();
  void searchEntered();
  int highlighted() const;
  const programs::lines::VehiclePick& pick() const { return pick_; }

  controls::clist* lstchassis;
  controls::txt *txtsearch, *txttotal;
  QLabel* lblnotfound;
  controls::btn *cmdsave, *cmdcancel;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void fill();
  Shell& shell_;
  controls::ScreenContext ctx_;
  programs::lines::VehiclePick pick_;
  std::vector<std::string> chosen_;
};

inline constexpr const char* kVehiclePickCaption = "Select Multiple Chessis for Sales ";

// Opens the pick modally; the vehicles chosen (none on Cancel Entry).
std::vector<std::string> openinvautosalebchadd(Shell& shell, const std::vector<programs::lines::OfferedVehicle>& vehicles);

}  // namespace orv::forms::inv
