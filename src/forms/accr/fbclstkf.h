#pragma once
// The closing-stock window of the trial balance build, "<CLOSING STOCK IN
// RUPEES>": every tax category with its closing stock, only the stock
// editable (two decimals, Indian grouping, blank when zero). Closing it
// hands the values back to the build.
#include <QDialog>
#include <QTableWidget>
#include <vector>

#include "controls/btn.h"
#include "controls/screen.h"
#include "forms/dispatch.h"
#include "programs/accounts/trialbld.h"

namespace orv::forms::accr {

class fbclstkf : public QDialog {
  Q_OBJECT
 public:
  fbclstkf(Shell& shell, std::vector<programs::accounts::ClosingStockLine>& lines);
  // The values typed so far go back into the lines.
  void takeValues();
  QTableWidget* grid = nullptr;
  controls::btn* cmdclose = nullptr;

 protected:
  void done(int result) override;

 private:
  void fitGrid();
  controls::ScreenContext ctx_;
  std::vector<programs::accounts::ClosingStockLine>& lines_;
};

// The window as the build's stock feed: shown modally through runModal.
programs::accounts::ClosingStockWindow closingStockWindow(Shell& shell);

// Sizes a grid of a read-only name column and figure columns: the names'
// width, each figure column as wide as `widestFigure` or its heading, up to
// sixteen rows shown.
void fitFiguresGrid(QTableWidget* grid, const QString& widestFigure);

// "12,34,567.50" for 1234567.5 (Indian grouping, two decimals); "" for zero.
std::string indianAmount(double value);
std::string indianAmount(const Amount& value);

}  // namespace orv::forms::accr
