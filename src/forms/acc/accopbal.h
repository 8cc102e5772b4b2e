#pragma once
// `accopbal`: "ACCOUNT OPENING BALANCES" of menu id "acopb". Every account
// with its company and working-branch openings, their totals and any
// difference between the debit and credit sides; F3 opens the opening of
// the selected account (its opening bills when it is followed bill by bill,
// else "Net Balance Feeding"), F5 in the list reads it anew, F6 goes to the
// account finder.
#include <QDialog>
#include <QKeyEvent>
#include <functional>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/dropdownlst.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"

namespace orv::forms::acc {

class accopbal : public QDialog {
  Q_OBJECT
 public:
  explicit accopbal(Shell& shell);

  void readList();             // the list, totals and difference anew
  void openEntry();            // F3 on the selected account
  void deleteAll();            // "Delete All Opening Balance"
  bool select(const std::string& code);  // puts the list on the account
  std::string selectedCode() const;
  int rowCount() const { return static_cast<int>(codes_.size()); }

  controls::dropdownlst* cmbaccount = nullptr;
  controls::clist* lstopbal = nullptr;
  controls::txt* txtdr = nullptr;
  controls::txt* txtcr = nullptr;
  controls::txt* txtbdr = nullptr;
  controls::txt* txtbcr = nullptr;
  controls::lbl* lbldiff = nullptr;
  controls::txt* txtdiffdr = nullptr;
  controls::txt* txtdiffcr = nullptr;
  controls::txt* txtbdiffdr = nullptr;
  controls::txt* txtbdiffcr = nullptr;
  controls::btn* cmddelall = nullptr;
  controls::btn* cmdexit = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rowChanged();
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::vector<std::string> codes_;
};

void openaccopbal(Shell& shell);

}  // namespace orv::forms::acc
