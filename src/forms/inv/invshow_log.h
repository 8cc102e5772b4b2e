#pragma once
// The transaction log viewer `invshow_log` ("Transaction Log"): the change
// log rows of one document written under the browser's menu id, in stamp
// order, in one read-only text box, and "Exit".
#include <QDialog>
#include <QPlainTextEdit>
#include <string>

#include "controls/btn.h"
#include "controls/screen.h"
#include "forms/dispatch.h"

namespace orv::forms::inv {

class invshow_log : public QDialog {
  Q_OBJECT
 public:
  // `menuid21`, `bk21` and `unq21` of the browser.
  invshow_log(Shell& shell, const std::string& menuid21, const std::string& bk21, const std::string& unq21,
              QWidget* parent = nullptr);
  ~invshow_log() override;

  QPlainTextEdit* edtlog;
  controls::btn* cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  controls::ScreenContext screenctx_;
};

}  // namespace orv::forms::inv
