#pragma once
// `gdwnstk`, "Godown Stock Position": what one godown still holds of the
// issue lines sent to it, looked up by challan number or by item. The
// screen only shows; it writes nothing.
#include <QDialog>
#include <QKeyEvent>
#include <QTabWidget>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/stock/godown_storage.h"

namespace orv::forms::inv {

class gdwnstk : public QDialog {
  Q_OBJECT
 public:
  explicit gdwnstk(Shell& shell, QWidget* parent = nullptr);

  // Rebuilds a page's list for the godown chosen now.
  void rebuildChallanPage();
  void rebuildItemPage();
  // The code of the godown the lists are built for.
  const std::string& godown() const { return godown_; }
  // The lines each page's list holds, in list order.
  const std::vector<programs::stock::GodownHolding>& challanRows() const { return byChallan_; }
  const std::vector<programs::stock::GodownHolding>& itemRows() const { return byItem_; }

  controls::dropdownlst* cmbgodown = nullptr;
  QTabWidget* pages = nullptr;
  controls::txt* txtchallan = nullptr;
  controls::dropdownlst *cmbchallanline = nullptr, *cmbitem = nullptr, *cmbitemline = nullptr;
  controls::txt *txtstamp1 = nullptr, *txtremark1 = nullptr, *txtstamp2 = nullptr, *txtremark2 = nullptr;
  controls::btn* cmdexit = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void follow(controls::dropdownlst* list, const std::vector<programs::stock::GodownHolding>& rows,
              controls::txt* stamp, controls::txt* remark);
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::string godown_;
  std::vector<programs::stock::GodownHolding> byChallan_, byItem_;
};

void opengdwnstk(Shell& shell);

}  // namespace orv::forms::inv
