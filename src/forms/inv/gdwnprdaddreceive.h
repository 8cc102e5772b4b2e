#pragma once
// `gdwnprdaddreceive`: one receive line of a godown receipt memo (book
// GDR), goods taken back against one issue line. The issue line is picked
// on "Entry by Challan" (the issue lines of a challan number, in add mode
// only those still holding something) or found on "Entry by Item" (every
// issue line of a product, which fills in its challan); then quantity,
// weight, stamp and remark. The save (programs/stock/godown_storage.h)
// checks what the issue line holds under its lock and keeps its received
// quantity. Opened by the memo entry's Add (line after line until Exit)
// and Edit (closes after one save); `lineSaved` after every saved line.
// Esc is Exit.
#include <QDialog>
#include <QKeyEvent>
#include <QTabWidget>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "forms/inv/document_screens.h"
#include "programs/stock/godown_storage.h"

namespace orv::forms::inv {

class gdwnprdaddreceive : public QDialog {
  Q_OBJECT
 public:
  gdwnprdaddreceive(Shell& shell, const LineHandOver& handOver, QWidget* parent = nullptr);
  ~gdwnprdaddreceive() override;

  bool cmdsave();         // "Save": true when the line was stored
  void challanLeft();     // rebuilds the challan page's issue lines
  void productLeft();     // rebuilds the item page's issue lines
  void itemLineLeft();    // the item page's line becomes the chosen one

  bool adding() const { return adding_; }
  const std::string& lastSaved() const { return saved_; }
  // The issue lines each page's list holds, in list order.
  const std::vector<programs::stock::GodownHolding>& challanRows() const { return byChallan_; }
  const std::vector<programs::stock::GodownHolding>& itemRows() const { return byItem_; }
  // The issue line the save takes (blank: none).
  std::string chosenIssueLine() const;

  QTabWidget* pages = nullptr;
  controls::txt* txtchallan = nullptr;
  controls::dropdownlst *cmbchallanline = nullptr, *cmbitem = nullptr, *cmbitemline = nullptr;
  controls::txt *txtqty = nullptr, *txtweight = nullptr, *txtstamp = nullptr, *txtremark = nullptr,
                *txtpack = nullptr;
  controls::btn *cmdsavebtn = nullptr, *cmdexit = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void load();
  void rebuildChallan(const std::string& choose);
  void showPack();
  void leave();

  Shell& shell_;
  controls::ScreenContext ctx_;
  LineHandOver handOver_;
  std::string unq_, eunq_, saved_;
  bool adding_ = true;
  bool closing_ = false;
  std::vector<programs::stock::GodownHolding> byChallan_, byItem_;
};

void opengdwnprdaddreceive(Shell& shell, const LineHandOver& handOver);

}  // namespace orv::forms::inv
