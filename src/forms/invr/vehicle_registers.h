#pragma once
// The two registers of a vehicle dealer's side documents: `vehinsreg`
// ("Vehicle Insurance Register", the cover notes) and `rtoreg` ("Vehicle
// Registration Details", the registrations) of a date range, written as a
// workbook by "Print". The branch selector is shown as on the other
// registers, but neither table has a branch: every row of the range is
// listed whatever it holds.
#include <QLabel>

#include "controls/btn.h"
#include "controls/exit_only_dialog.h"
#include "controls/report_controls.h"
#include "controls/screen.h"
#include "forms/dispatch.h"
#include "programs/registers/vehicle_doc_registers.h"
#include "report/xmlobj.h"

namespace orv::forms::invr {

class VehicleDocRegister : public controls::ExitOnlyDialog {
 public:
  // "Print": false when a date was refused (the message said); else the
  // register is written and shown. `lines()` holds how many it listed.
  bool print();
  std::size_t lines() const { return lines_; }

  QLabel* lblheading = nullptr;
  controls::date* date = nullptr;
  controls::branchselect* branchselect = nullptr;
  controls::btn* cmdprint = nullptr;
  controls::btn* cmdexit = nullptr;

 protected:
  VehicleDocRegister(Shell& shell, const char* name, const char* caption,
                     programs::registers::VehicleRegisterKind kind);

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
  programs::registers::VehicleRegisterKind kind_;
  std::size_t lines_ = 0;
};

class vehinsreg : public VehicleDocRegister {
 public:
  explicit vehinsreg(Shell& shell);
};

class rtoreg : public VehicleDocRegister {
 public:
  explicit rtoreg(Shell& shell);
};

void openvehinsreg(Shell& shell);
void openrtoreg(Shell& shell);

}  // namespace orv::forms::invr
