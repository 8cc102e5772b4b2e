#pragma once
// The stock reports menu's list screens: "Stock List" (`stklst`), "Product
// List" (`prdlst`) and "Stock Statement" (`stkstmt`). Each builds its rows
// through programs/stock/stock_lists.h and opens the workbook; the stock
// list and the statement take the report branch switch the menu set. The
// close box does not close them; Exit (or Esc) does.
#include <QCheckBox>
#include <QDialog>
#include <QRadioButton>
#include <optional>
#include <set>
#include <string>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/report_controls.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/stock/stock_lists.h"
#include "report/xmlobj.h"

namespace orv::forms::invr {

// What the three screens share: the modal frame, Esc and the close box.
class StockListScreen : public QDialog {
 public:
  StockListScreen(Shell& shell, const char* name, const char* scx, const QString& title);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void leave();
  // The branch switch of the menu (all branches when no menu set it).
  void branchOf(int& branchWise, std::string& branchCode) const;

  Shell& shell_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
  bool exiting_ = false;
};

class stklst : public StockListScreen {
 public:
  explicit stklst(Shell& shell);
  // View: the list (or "No Transaction Found"); true when a workbook was written.
  bool view();

  QCheckBox *chkmake, *chkgroup, *chkpack, *chkserial;
  controls::dropdownlst *lstmake, *lstgroup;
  controls::txt* txtdate;
  controls::btn *cmdview, *cmdexit;
};

class prdlst : public StockListScreen {
 public:
  explicit prdlst(Shell& shell);
  bool view();

  controls::txt* txtdate;
  controls::btn *cmdview, *cmdexit;
};

class stkstmt : public StockListScreen {
 public:
  explicit stkstmt(Shell& shell);
  // Show: the checks, the run, the list refilled and the workbook; true
  // when it ran.
  bool showStatement();

  controls::date* daterange;
  QCheckBox *chkmake, *chkgroup;
  controls::dropdownlst *lstmake, *lstgroup;
  QRadioButton* optrate[4];
  QRadioButton* optvat[2];
  controls::mygrid* grid;
  controls::btn *cmdshow, *cmdexit;
};

void openstklst(Shell& shell);
void openprdlst(Shell& shell);
void openstkstmt(Shell& shell);

}  // namespace orv::forms::invr
