#pragma once
// `s_chkval` "Values Difference": the broker rates that differ between a
// bill and its broker row, one row each with the stored and the broker's
// value and a tick box. "Update" (enabled while a box is ticked) takes the
// broker's value of each ticked rate; "Exit" keeps the stored rates. No
// close box, not movable, fixed size.
#include <QCheckBox>
#include <QDialog>
#include <vector>

#include "controls/btn.h"
#include "forms/dispatch.h"
#include "programs/shares/share_bills.h"

namespace orv::forms::shares {

class s_chkval : public QDialog {
 public:
  s_chkval(Shell& shell, const programs::shares::ShareRates& stored,
           const std::vector<programs::shares::RateDifference>& rows);
  std::vector<QCheckBox*> ticks;
  controls::btn* cmdupdate = nullptr;
  controls::btn* cmdexit = nullptr;
  // The rates the bill gets: the stored ones until "Update".
  programs::shares::ShareRates result;

 protected:
  void moveEvent(QMoveEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void update();
  programs::shares::ShareRates stored_;
  std::vector<programs::shares::RateDifference> rows_;
  QPoint place_;
  bool placed_ = false;
};

// Runs the check for a bill saved again with the same broker: with no
// difference nothing is shown and the stored rates stay.
programs::shares::ShareRates checkRates(Shell& shell, const programs::shares::ShareRates& stored,
                                        const programs::shares::ShareRates& broker);

}  // namespace orv::forms::shares
