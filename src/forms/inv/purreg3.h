#pragma once
// `purreg3`: "Purchase Register 3", opened from the registers screen:
// chooses a purchase book and a date range and writes the item-wise
// register as a report workbook.
#include <QComboBox>
#include <QDialog>
#include <vector>

#include "controls/btn.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/inv/side_purchase_register.h"

namespace orv::forms::inv {

class purreg3 : public QDialog {
 public:
  explicit purreg3(Shell& shell);

  // Writes and opens the register; a book must be chosen.
  void print();

  QComboBox* cmbbook;
  controls::txt *txtfrom, *txtto;
  controls::btn *cmdprint, *cmdexit;
  const std::vector<programs::inv::BookChoice>& books() const { return books_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::vector<programs::inv::BookChoice> books_;
};

void openpurreg3(Shell& shell);

}  // namespace orv::forms::inv
