#pragma once
// `master_log`: "Master Log", the change history of one master row: the
// log rows of the menu id and code, oldest first, in a read-only box.
#include <QDialog>
#include <QPlainTextEdit>
#include <string>

#include "controls/btn.h"
#include "controls/screen.h"
#include "forms/dispatch.h"

namespace orv::forms::masters {

class master_log : public QDialog {
 public:
  master_log(Shell& shell, std::string menuid21, std::string code21);

  std::string menuid;
  std::string code;
  QPlainTextEdit* txtlog = nullptr;
  controls::btn* cmdexit = nullptr;

 private:
  controls::ScreenContext ctx_;
};

}  // namespace orv::forms::masters
