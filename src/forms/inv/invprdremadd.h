#pragma once
// `invprdremadd`: "Model Remark Feed", the two remark lines of one item line
// of a sales invoice being entered, printed below the item on the invoice.
#include <QDialog>
#include <string>

#include "controls/btn.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/inv/document_screens.h"

namespace orv::forms::inv {

class invprdremadd : public QDialog {
 public:
  invprdremadd(Shell& shell, const programs::inv::DocumentContext& context, const std::string& unq21,
               const std::string& eunq21);

  // Writes both lines and closes; a refusal leaves the screen open.
  void save();

  controls::txt *txtdesa, *txtdesb;
  controls::btn *cmdsave, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Shell& shell_;
  programs::inv::DocumentContext context_;
  std::string unq21_, eunq21_;
  controls::ScreenContext ctx_;
};

}  // namespace orv::forms::inv
