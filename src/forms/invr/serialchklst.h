#pragma once
// `serialchklst`: the serial check list, "<serial word> Check List". View
// builds the list of lines whose serial rows do not agree with them, shows
// the sales side's rows on the screen (`serialchkview`, read only: the
// report prints what was found), and when that view is closed opens the
// whole list as a workbook; nothing is written to the company's tables.
#include <QDialog>

#include "controls/btn.h"
#include "controls/exit_only_dialog.h"
#include "controls/report_controls.h"
#include "controls/screen.h"
#include "forms/dispatch.h"
#include "programs/stock/serial_check.h"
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

// The sales mismatch rows, read only: code, name, quantity, serial
// quantity, bill number and date; Close (or Esc) goes on to the workbook.
class serialchkview : public controls::ExitOnlyDialog {
 public:
  serialchkview(Shell& shell, const std::vector<programs::stock::SerialMismatch>& rows);

  controls::mygrid* grid;
  controls::btn* cmdclose;

 private:
  controls::ScreenContext ctx_;
};

void openserialchklst(Shell& shell);

}  // namespace orv::forms::invr
