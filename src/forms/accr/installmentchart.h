#pragma once
// `installmentchart` ("Installment Chart"): the chart of every plan of an
// instalment account ("All Transaction") or of one of its bills ("Single
// Chart", chosen in "Bills Detail"), written as a workbook.
#include <QButtonGroup>
#include <string>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/exit_only_dialog.h"
#include "controls/screen.h"
#include "forms/dispatch.h"
#include "report/xmlobj.h"

namespace orv::forms::accr {

class installmentchart : public controls::ExitOnlyDialog {
 public:
  explicit installmentchart(Shell& shell);
  // The account list's row: its code is held, and the bills are read again
  // when the single chart is chosen.
  void chooseAccount();
  // The option: "Bills Detail" follows it.
  void chooseOption();
  // "View": false (after "No Transaction ") when there is no plan to chart.
  bool view();
  bool single() const;
  const std::string& account() const { return account_; }

  controls::dropdownlst* lstaccount = nullptr;
  QButtonGroup* optchart = nullptr;  // 1 all transactions, 2 single chart
  controls::dropdownlst* lstbills = nullptr;
  controls::btn* cmdview = nullptr;
  controls::btn* cmdexit = nullptr;

 private:
  void readBills();  // the chosen account's plans, the first one chosen

  Shell& shell_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
  std::string account_;
};

void openinstallmentchart(Shell& shell);

}  // namespace orv::forms::accr
