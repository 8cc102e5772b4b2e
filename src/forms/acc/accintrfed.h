#pragma once
// `acc/accintrfed`: "Interest/LF No/Bill to Bill", the interest rate, ledger
// folio and bill-to-bill flag of one account (`mas21`, kept while it loads).
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <string>

#include "controls/btn.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"

namespace orv::forms::acc {

class accintrfed : public QDialog {
  Q_OBJECT
 public:
  accintrfed(Shell& shell, std::string mas21);

  void refreshForm();  // the account's values from the master
  bool saveAndExit();  // "Save & Exit": true when written or nothing to write (closes)

  controls::txt* txtname = nullptr;
  controls::txt* txtcity = nullptr;
  controls::txt* txtintrate = nullptr;
  controls::txt* txtlfno = nullptr;
  QCheckBox* chkoutvw = nullptr;
  controls::btn* cmdsave = nullptr;
  controls::btn* cmdexit = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::string mas21_;
};

}  // namespace orv::forms::acc
