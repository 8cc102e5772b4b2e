#pragma once
// `salregstyle3` and `salregstyle4`: the serial-wise registers of the
// account registers menu, style 3 for sales or purchases by the `runType`
// the menu hands over ("SALE" sales, any other value purchases; fixed while
// the screen is open), style 4 for sales. A period, "Book Wise" with its
// book list, Print and Exit.
#include <QCheckBox>
#include <QLabel>
#include <string>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/exit_only_dialog.h"
#include "controls/report_controls.h"
#include "controls/screen.h"
#include "forms/dispatch.h"
#include "programs/registers/serial_registers.h"
#include "report/xmlobj.h"

namespace orv::forms::invr {

class salregstyle : public controls::ExitOnlyDialog {
 public:
  salregstyle(Shell& shell, programs::registers::SerialStyle style);

  // "Print": the register of the options as they stand, written and opened;
  // nothing when a date was refused (the message said).
  programs::registers::SerialRun print();
  programs::registers::SerialOptions options();
  bool sales() const { return runtype_ == "SALE"; }

  QLabel* lblheading = nullptr;
  controls::date* date = nullptr;
  QCheckBox* chkbookwise = nullptr;
  controls::dropdownlst* cmbbook = nullptr;
  controls::btn* cmdprint = nullptr;
  controls::btn* cmdexit = nullptr;
  std::string bkCd;  // the register's book: the code the list shows

 private:
  Shell& shell_;
  programs::registers::SerialStyle style_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
  std::string runtype_;
};

void opensalregstyle3(Shell& shell);
void opensalregstyle4(Shell& shell);

}  // namespace orv::forms::invr
