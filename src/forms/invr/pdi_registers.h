#pragma once
// The vehicle registers of the stock reports menu: the PDI register
// `stpdireg` ("PDI Register"), the PDI register by financier, RTO and
// insurance `stpdireg_hyprto`, the PO challan register `stporeg` and the
// PO-wise ledger `stpolgr` (programs/registers/vehicle_registers.h). Each is
// modal, left by Exit or Esc, and writes nothing but workbooks; the PO-wise
// ledger's agent ticks are this seat's own.
#include <QCheckBox>
#include <QGridLayout>
#include <QRadioButton>
#include <array>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/txt.h"
#include "forms/invr/rptsgodown.h"
#include "programs/registers/vehicle_registers.h"

namespace orv::forms::invr {

// The From and To boxes of a vehicle register; `period` checks them.
class VehicleScreen : public GodownScreen {
 public:
  VehicleScreen(Shell& shell, const char* name, const char* screenFile, const char* caption);
  controls::txt *txtfrom = nullptr, *txtto = nullptr;

 protected:
  // The boxes' dates, yyyymmdd; nullopt when one is empty or no date (the
  // message names the box, which has the focus back) or To lies outside the
  // open year (the box's own message).
  std::optional<std::pair<std::string, std::string>> period();
  // Shows the workbook a run printed; `printed` again.
  bool shown(bool printed);
  // The screen's layout with its caption, From and To in rows 0 and 1.
  QGridLayout* frame(const char* caption);
  // The screen's own option group of date choices.
  QWidget* dateOptions(std::array<QRadioButton*, 5>& buttons, const QString& caption);
  programs::registers::VehicleDates chosenDates(const std::array<QRadioButton*, 5>& buttons) const;
};

class stpdireg : public VehicleScreen {
 public:
  explicit stpdireg(Shell& shell);
  // The buttons' runs: true when a workbook was written.
  bool view();
  bool poStock();
  std::array<QRadioButton*, 5> datefilter{};
  QCheckBox *onlystock = nullptr, *isShortStk = nullptr;
  controls::btn *cmdview = nullptr, *cmdpostock = nullptr, *cmdexit = nullptr;

 private:
  std::optional<programs::registers::PdiOptions> options();
};

class stpdireg_hyprto : public VehicleScreen {
 public:
  explicit stpdireg_hyprto(Shell& shell);
  bool view();
  std::array<QRadioButton*, 5> datefilter{};
  std::array<QRadioButton*, 3> regtype{};
  controls::dropdownlst* hyplist = nullptr;
  QCheckBox* hypwise = nullptr;
  controls::btn *cmdview = nullptr, *cmdexit = nullptr;
};

class stporeg : public VehicleScreen {
 public:
  explicit stporeg(Shell& shell);
  bool view();
  QCheckBox *agtwise = nullptr, *printpototal = nullptr;
  controls::dropdownlst* AgtList = nullptr;
  controls::btn *cmdview = nullptr, *cmdexit = nullptr;
};

class stpolgr : public VehicleScreen {
 public:
  explicit stpolgr(Shell& shell);
  bool view();
  controls::dropdownlst* AgtList = nullptr;
  controls::btn *cmdview = nullptr, *cmdexit = nullptr;
};

void openstpdireg(Shell& shell);
void openstpdireg_hyprto(Shell& shell);
void openstporeg(Shell& shell);
void openstpolgr(Shell& shell);

}  // namespace orv::forms::invr
