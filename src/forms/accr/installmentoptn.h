#pragma once
// `installmentoptn` ("Installment Options", menu id `instopt`): the
// instalment reports and the posting run, one button each.
#include "controls/btn.h"
#include "controls/exit_only_dialog.h"
#include "controls/flc.h"
#include "controls/screen.h"
#include "forms/dispatch.h"

namespace orv::forms::accr {

class installmentoptn : public controls::ExitOnlyDialog {
 public:
  explicit installmentoptn(Shell& shell);

  controls::flc* flcoptn = nullptr;
  controls::btn* cmddue = nullptr;
  controls::btn* cmdchart = nullptr;
  controls::btn* cmdpost = nullptr;
  controls::btn* cmdexit = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
};

void openinstallmentoptn(Shell& shell);

}  // namespace orv::forms::accr
