#pragma once
// The due challan list `duechallan`: one product's challan rows that the
// invoice's salesman has taken out and that are not billed yet. Space (or
// F10) ticks a row and ticks it off again; the ticks are this seat's,
// held by the screen (programs/inv/due_challan.h). "Add to Invoice" hands
// back every ticked row with its own challan line (nothing ticked: the row
// under the cursor, for a product not kept per serial); "Exit" or Esc
// hands back nothing.
#include <QDialog>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/screen.h"
#include "forms/dispatch.h"
#include "programs/inv/due_challan.h"

namespace orv::forms::inv {

class duechallan : public QDialog {
  Q_OBJECT
 public:
  duechallan(Shell& shell, const std::string& product, const std::string& salesman, QWidget* parent = nullptr);

  void toggleTick();
  void addToInvoice();
  const std::vector<programs::inv::DueChallanRow>& picks() const { return picks_; }

  controls::clist* lstchallans;
  controls::btn *cmdadd, *cmdexit;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void fill();

  Shell& shell_;
  controls::ScreenContext ctx_;
  programs::inv::DueChallans list_;
  programs::inv::ChallanTicks ticks_;
  std::vector<programs::inv::DueChallanRow> picks_;
};

}  // namespace orv::forms::inv
