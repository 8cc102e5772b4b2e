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

// Writes and opens the account list of `schedule`; returns the workbook's
// file name.
std::string printAccountList(Session& session, const data::CompanyGlobals& company, const std::string& schedule);

}  // namespace orv::forms::masters
