#pragma once
// `acc/accintr`: "INTEREST RATE/L.F.NO. & BILL TO BILL" of menu id "lfno".
// Every account's interest rate, ledger folio and bill-to-bill flag; F3
// anywhere opens the account of the list's current row in `accintrfed`,
// and the list is read anew when that closes; F5 in the list reads it anew.
#include <QDialog>
#include <QKeyEvent>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/dropdownlst.h"
#include "controls/screen.h"
#include "forms/dispatch.h"

namespace orv::forms::acc {

class accintr : public QDialog {
  Q_OBJECT
 public:
  explicit accintr(Shell& shell);

  void readList();
  void openAccount();  // F3
  std::string selectedCode() const;
  int rowCount() const { return static_cast<int>(codes_.size()); }

  controls::dropdownlst* acmaslst = nullptr;
  controls::clist* outlst = nullptr;
  controls::btn* cmdexit = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::vector<std::string> codes_;
};

void openaccintr(Shell& shell);

}  // namespace orv::forms::acc
