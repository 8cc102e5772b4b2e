#pragma once
// `accopnetfed`: "Net Balance Feeding", the opening of one account as a net
// amount: "Over All" for the company and "Branch" for the working branch,
// each a debit and a credit box of which one holds the amount.
#include <QDialog>
#include <QKeyEvent>
#include <string>

#include "controls/btn.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"

namespace orv::forms::acc {

class accopnetfed : public QDialog {
  Q_OBJECT
 public:
  accopnetfed(Shell& shell, std::string mas21);

  // "Save & Exit": true when written (the screen then closes).
  bool saveAndExit();

  controls::txt* txtname = nullptr;
  controls::txt* txtcity = nullptr;
  controls::txt* txtodr = nullptr;  // "Over All"
  controls::txt* txtocr = nullptr;
  controls::txt* txtbdr = nullptr;  // "Branch"
  controls::txt* txtbcr = nullptr;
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
