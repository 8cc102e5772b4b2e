#pragma once
// `inv/rtorc`: "RECEIPTS FOR VEHICLE REGISTRATION", the browser of the
// buyers' registration receipts (menu id `vrtorec`), all or only those
// received (linked to a registration) or pending, as chosen at the next
// "Re-Load" (or Add, Edit, Del).
#include <QButtonGroup>
#include <QDialog>
#include <QKeyEvent>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "forms/dispatch.h"
#include "programs/posting/registration_posting.h"

namespace orv::forms::inv {

class rtorc : public QDialog {
  Q_OBJECT
 public:
  explicit rtorc(Shell& shell, QWidget* parent = nullptr);
  void add();
  void edit();
  void del();
  void reload();
  void selectRow(int row);
  std::string current() const { return unq21_; }
  const std::vector<programs::posting::ReceiptRow>& rows() const { return rows_; }

  controls::lbl* lblheading;
  controls::clist* lstreceipts;
  QButtonGroup* optfilter;
  controls::btn *cmdadd, *cmdedit, *cmddel, *cmdreload, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::vector<programs::posting::ReceiptRow> rows_;
  std::string remembered_;
  std::string unq21_;
};

void openrtorc(Shell& shell);

}  // namespace orv::forms::inv
