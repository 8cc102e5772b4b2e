#pragma once
// The production line screens, both captioned "Item Modification Window":
// `invproductionprdadd`, one finished-goods line of a receipt (product,
// batch, pack, unit, Qty boxes, Loose pieces, Remark), and
// `invproductionprdaddrw` (invproductionprdaddrw.h), one raw-material row
// of a finished line. They share their controls and their order here.
//
// The finished-line save (programs/production saveFinishedLine) reverses
// the line's old effect, writes it, carries the header onto the receipt's
// rows and applies the new effect in one unit; then the entry screen's
// lists are refreshed and the raw-material screen opens in add mode for
// the line; when it closes, this screen closes too. Esc works as Exit.
#include <QDialog>
#include <string>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/production/production.h"

namespace orv::forms::inv {

class invproductionshowadd;

class ProductionLineScreen : public QDialog {
  Q_OBJECT
 public:
  ProductionLineScreen(Shell& shell, invproductionshowadd& entry, const char* name, bool withRemark,
                       QWidget* parent = nullptr);
  ~ProductionLineScreen() override;

  // What the controls hold, as the save takes it.
  programs::production::LineInput input();
  // Puts the focus on the control a refused save names.
  void focusOn(programs::production::LineField field);

  controls::dropdownlst *cmbproduct, *cmbbatch, *cmbpack, *cmbunit;
  controls::lbl* lblbatch;
  controls::txt *txtqty, *txtloose, *txtremark;
  controls::btn *cmdsave, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // The batch list follows the product; pack and unit lists follow too.
  void productChanged();
  // Chooses what a stored row holds.
  void showStored(const std::string& product, const std::string& batch, const std::string& pack,
                  const std::string& unit, const Decimal& pqty, const Decimal& pqtyf);
  virtual void productLeft() {}
  Shell& shell_;
  invproductionshowadd& entry_;
  controls::ScreenContext screen_;
  bool following_ = false;  // the lists are being refilled for a new product
  std::string product_, pack_;  // the chosen product and pack the lists are filled for
};

class invproductionprdadd : public ProductionLineScreen {
  Q_OBJECT
 public:
  // `eunq21` blank with `addmode21`: a new line.
  invproductionprdadd(Shell& shell, invproductionshowadd& entry, const std::string& eunq21, bool addmode21,
                      QWidget* parent = nullptr);
  // Save: true when the line was stored (the raw-material screen has then
  // been opened and closed, and this screen closes).
  bool save();

 private:
  std::string eunq_;
  bool addmode_;
};

}  // namespace orv::forms::inv
