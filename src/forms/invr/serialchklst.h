#pragma once
// `serialchklst`: the serial check list, "<serial word> Check List". View
// builds the list of lines whose serial rows do not agree with them and
// opens it as a workbook; nothing is written to the company's tables.
#include <QDialog>

#include "controls/btn.h"
#include "controls/screen.h"
#include "forms/dispatch.h"
#include "report/xmlobj.h"

namespace orv::forms::invr {

class serialchklst : public QDialog {
 public:
  explicit serialchklst(Shell& shell);

  // Builds the list and opens its workbook.
  void view();

  controls::btn *cmdview, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
  bool exiting_ = false;
};

void openserialchklst(Shell& shell);

}  // namespace orv::forms::invr
