#pragma once
// `gdwnmanage`: the godown management menu behind the main menu's "Third
// Pary Godown Maintainence" (`gwdnstk`). "Stock Transfer to Godown" and
// "Stock Receive from Godown" open the memo browser of the issues (GDI) and
// of the receipts (GDR), "Stock At Godown" the list of what a godown still
// holds (`gdwnstk`); Exit (or Esc) leaves.
#include <QDialog>
#include <QKeyEvent>

#include "controls/btn.h"
#include "controls/screen.h"
#include "forms/dispatch.h"

namespace orv::forms::inv {

class gdwnmanage : public QDialog {
  Q_OBJECT
 public:
  explicit gdwnmanage(Shell& shell);

  controls::btn *cmdissue = nullptr, *cmdreceive = nullptr, *cmdstock = nullptr, *cmdexit = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
};

// The main menu's `gwdnstk`.
void opengdwnmanage(Shell& shell);

}  // namespace orv::forms::inv
