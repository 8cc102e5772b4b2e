#pragma once
// `installmentlnadd` ("Installment Edit"): the due date and amount of one
// instalment, written back at "Save"; "Exit" (or Esc) closes without
// writing. Nothing else of the plan is recomputed.
#include <QDialog>
#include <string>

#include "controls/btn.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/vouchers/instalment_plan.h"

namespace orv::forms::acc {

class installmentlnadd : public QDialog {
 public:
  installmentlnadd(Shell& shell, const programs::vouchers::ScheduleRow& row, QWidget* parent = nullptr);
  bool cmdsave();  // true when written (the screen closes)
  controls::txt *txtdate, *txtamount;
  controls::btn *cmdsavebtn, *cmdexitbtn;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::string eiunq_;
};

}  // namespace orv::forms::acc
