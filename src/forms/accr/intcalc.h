#pragma once
// `intcalc`: the interest statement screen of menu id "intcalc". One
// account's interest over a range by the product method, written as a
// workbook. A View by a user who may edit ("146") keeps the rate and credit
// days typed as the account's, once the statement's checks have passed.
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

class intcalc : public QDialog {
  Q_OBJECT
 public:
  explicit intcalc(Shell& shell);
  void chooseAccount();  // the list's row: its rate and credit days
  void view();           // "View"
  void listRefreshed();  // View follows whether the list holds an account
  const std::string& mascd() const { return mascd_; }

  controls::dropdownlst* masintlst = nullptr;
  controls::txt* dtfrom = nullptr;
  controls::txt* dtto = nullptr;
  controls::txt* rateofint = nullptr;
  controls::txt* crday = nullptr;
  controls::txt* nodyear = nullptr;
  controls::txt* lesscrdays = nullptr;
  QButtonGroup* daysfrom = nullptr;  // 1 less credit days, 2 without
  controls::btn* cmdView = nullptr;
  controls::btn* cmdExit = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
  std::string mascd_;
};

void openintcalc(Shell& shell);

}  // namespace orv::forms::accr
