#pragma once
// `accr/deprichart`: "Depreciation Chart". View asks the assets' rates in
// the rate window, writes the chart as a workbook and, with "Yes", posts
// the depreciation as the year's one depreciation journal voucher.
#include <QButtonGroup>
#include <QDialog>
#include <QKeyEvent>
#include <QTableWidget>
#include <functional>
#include <vector>

#include "controls/btn.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/accounts/depreciation.h"
#include "report/xmlobj.h"

namespace orv::forms::accr {

// "Set Dep. Percent of Fixed Assets": the fixed assets by name with their
// two rates, editable in place unless `readOnly`; closing it hands the
// rates back.
class deprirates : public QDialog {
 public:
  deprirates(Shell& shell, std::vector<programs::accounts::DepreciationAsset>& assets, bool readOnly);
  void takeValues();  // the typed rates back into the assets
  QTableWidget* grid = nullptr;
  controls::btn* cmdclose = nullptr;

 protected:
  void done(int result) override;

 private:
  controls::ScreenContext ctx_;
  std::vector<programs::accounts::DepreciationAsset>& assets_;
  bool readOnly_;
};

class deprichart : public QDialog {
 public:
  explicit deprichart(Shell& shell);

  // "View": false when refused before the chart was written.
  bool view();
  void postChosen();  // "Yes" enables the date, "No" disables it

  QButtonGroup* yesNoOpt = nullptr;  // 1 "Yes", 2 "No"
  controls::txt* postDate = nullptr;
  controls::btn* cmdView = nullptr;
  controls::btn* cmdExit = nullptr;
  // The rate window; tests replace it.
  std::function<void(std::vector<programs::accounts::DepreciationAsset>&, bool readOnly)> rateWindow;
  // Shows the written workbook; tests replace it.
  std::function<void(report::xmlobj&)> showChart;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
};

void opendeprichart(Shell& shell);

}  // namespace orv::forms::accr
