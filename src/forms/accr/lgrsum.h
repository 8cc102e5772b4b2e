#pragma once
// `lgrsum`: the ledger summary screen of menu id "lgrsum". One account's
// statement as monthly or daily totals over a period, written as the
// "ACCOUNT STATEMENT" workbook. Reads only.
#include <QButtonGroup>
#include <QDialog>
#include <QKeyEvent>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "report/xmlobj.h"

namespace orv::forms::accr {

class lgrsum : public QDialog {
  Q_OBJECT
 public:
  explicit lgrsum(Shell& shell);
  void printSummary();   // "Print"
  void listRefreshed();  // Print follows whether the list holds an account

  controls::dropdownlst* lgrmassele = nullptr;
  QButtonGroup* monthly = nullptr;  // 1 Monthly, 2 Daily
  controls::txt* dtfrm = nullptr;
  controls::txt* dtto = nullptr;
  controls::btn* cmdprint = nullptr;
  controls::btn* cmdexit = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
};

void openlgrsum(Shell& shell);

}  // namespace orv::forms::accr
