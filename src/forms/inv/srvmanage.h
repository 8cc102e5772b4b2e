#pragma once
// `srvmanage`: the service centre menu behind the main menu's
// "Service Centre/Warranty" (business types 1, 4 and 5). One button per
// service book opens that book's memo browser (`srvinvshow`); the serial
// service log and the service stock ledger follow; Exit (or Esc) leaves.
#include <QDialog>
#include <QKeyEvent>
#include <vector>

#include "controls/btn.h"
#include "controls/flc.h"
#include "controls/screen.h"
#include "forms/dispatch.h"
#include "programs/inv/document_context.h"

namespace orv::forms::inv {

class srvmanage : public QDialog {
  Q_OBJECT
 public:
  explicit srvmanage(Shell& shell);

  // Opens the browser of a service book modally.
  void openBook(programs::inv::DocumentKind kind);

  controls::flc* flcmenu = nullptr;
  std::vector<controls::btn*> bookButtons;  // in the books' order
  controls::btn *cmdlog = nullptr, *cmdledger = nullptr, *cmdexit = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
};

// The main menu's `srvmanage`.
void opensrvmanage(Shell& shell);

}  // namespace orv::forms::inv
