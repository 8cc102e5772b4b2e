#pragma once
// `masacc_list`: the printed account list of one schedule, a workbook
// titled "ACCOUNT LIST" with name, address, city, phones and GSTIN.
#include <QDialog>
#include <string>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/screen.h"
#include "forms/dispatch.h"

namespace orv::forms::masters {

class masacc_list : public QDialog {
 public:
  explicit masacc_list(Shell& shell);
  void print();  // "Print"

  controls::dropdownlst* cmbsch = nullptr;
  controls::btn* cmdprint = nullptr;
  controls::btn* cmdexit = nullptr;

 private:
  Shell shell_;
  controls::ScreenContext ctx_;
};

}  // namespace orv::forms::masters
