#pragma once
// `masschadd`: "Schedule Master", the entry screen of one schedule: name,
// head (adding only: it is the code's letter), annexure, type, side and
// order in printing. After an add `code21` is left as it came; after an
// edit it holds the schedule's code.
#include <QComboBox>
#include <QDialog>
#include <string>

#include "controls/btn.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"

namespace orv::forms::masters {

class masschadd : public QDialog {
 public:
  explicit masschadd(Shell& shell);
  bool save();

  bool addmode = true;
  bool frmmaster = false;
  std::string code;
  controls::txt* txtname = nullptr;
  controls::txt* txtanex = nullptr;
  controls::txt* txtord = nullptr;
  QComboBox* cmbhead = nullptr;  // "ASSETS", "LIBILITIES", "PROFIT & LOSS A/C", "TRADING A/C"
  QComboBox* cmbtype = nullptr;  // "Trade Debtors" ... "Others"
  QComboBox* cmbside = nullptr;  // "Debit Side", "Credit Side"
  controls::btn* cmdsave = nullptr;
  controls::btn* cmdexit = nullptr;

 private:
  Shell shell_;
  controls::ScreenContext ctx_;
};

}  // namespace orv::forms::masters
