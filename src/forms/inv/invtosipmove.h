#pragma once
// `invtosipmove`: "Move To Challan", the prompt of the browser's "GoTo
// Challan" on a sales invoice. "Go to Challan" switches the browser to the
// challans of the same book (the browser stands on the first challan the
// invoice billed); "Exit" leaves the browser as it was.
#include <QDialog>
#include <string>

#include "controls/btn.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "forms/inv/document_screens.h"

namespace orv::forms::inv {

class invtosipmove : public QDialog {
 public:
  invtosipmove(Shell& shell, const programs::inv::DocumentContext& context, const std::string& unq21);

  // True once "Go to Challan" was chosen.
  bool moved() const { return moved_; }

  controls::btn *cmdgo, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  bool moved_ = false;
};

// Runs the prompt; true when the user chose "Go to Challan".
bool openinvtosipmove(Shell& shell, const programs::inv::DocumentContext& context, const std::string& unq21);

}  // namespace orv::forms::inv
