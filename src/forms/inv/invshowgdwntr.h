#pragma once
// The chassis transfer register `invshowgdwntr` (full screen): the tab
// "Transfer List" with every transfer by date and serial number; "Add
// (F2)", "Edit (F3)", "Del (F4)", "Exit". Add and Edit open the entry
// `invshowgdwntr_add`; the list is rebuilt after it closes. The main
// menu's "Godown Inward" opens it while PDIENABLE is on.
#include <QDialog>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/screen.h"
#include "forms/dispatch.h"
#include "programs/stock/chassis_transfer.h"

class QTabWidget;

namespace orv::forms::inv {

class invshowgdwntr : public QDialog {
  Q_OBJECT
 public:
  explicit invshowgdwntr(Shell& shell, QWidget* parent = nullptr);

  void rebuild();
  void add();
  void edit();
  void del();
  const std::vector<programs::stock::TransferRow>& rows() const { return rows_; }
  std::string currentUnq() const;

  QTabWidget* pages;
  controls::clist* lsttransfers;
  controls::btn *cmdadd, *cmdedit, *cmddel, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::vector<programs::stock::TransferRow> rows_;
};

// The main menu's gdwnin with PDIENABLE on.
void openinvshowgdwntr(Shell& shell);

}  // namespace orv::forms::inv
