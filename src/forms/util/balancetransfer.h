#pragma once
// `util/balancetransfer`: "Previous Year Balance Transfer": the other years
// of the company (programs/util/balance_transfer.h), and Continue, which
// shows what the transfer sets, adds and leaves in conflict, asks, and
// writes the openings. Needs the full right ("1") of `lastbal`.
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/exit_only_dialog.h"
#include "controls/screen.h"
#include "forms/dispatch.h"
#include "programs/util/balance_transfer.h"

namespace orv::forms::util {

class balancetransfer : public controls::ExitOnlyDialog {
 public:
  explicit balancetransfer(Shell& shell);

  // Continue with the chosen year: false when refused, not confirmed or
  // not written; the screen closes after a transfer.
  bool transfer();
  const std::vector<programs::util::ListedYear>& years() const { return years_; }

  controls::clist* lstyears = nullptr;
  controls::btn* cmdok = nullptr;
  controls::btn* cmdexit = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::vector<programs::util::ListedYear> years_;
};

void openbalancetransfer(Shell& shell);

}  // namespace orv::forms::util
