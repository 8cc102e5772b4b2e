#pragma once
// `s_invladd` "Item Transaction Information": one line of a share document
// of any type. The transaction type fixes the sign; a sale or outward line
// of a share sold purchase-wise is saved only once "Adj Stock" has spread
// it over earlier purchases (`s_adjsale`). The spread lives here, in the
// screen's memory, and is emptied when the share or the transaction type
// changes, or after a line is saved. Each save calls the entry screen back
// (its line list and totals). Add mode stays open for the next line.
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <functional>
#include <optional>
#include <vector>

#include "controls/btn.h"
#include "forms/dispatch.h"
#include "programs/shares/share_bills.h"

namespace orv::forms::shares {

class s_invladd : public QDialog {
 public:
  // `editing` the stored line (nullptr adds); `footer` the entry screen's
  // footer figures, `saved` its call-back after every saved line.
  s_invladd(Shell& shell, const std::string& unq, const std::string& doctype,
            const std::optional<programs::shares::ShareLine>& editing,
            std::function<programs::shares::ShareFooter()> footer,
            std::function<void(const programs::shares::LineSave&)> saved);

  QComboBox* cboitem = nullptr;
  QLineEdit *txtqty = nullptr, *txtrate = nullptr, *txtbroc = nullptr, *txtamt = nullptr;
  QComboBox *cbobrokrgon = nullptr, *cbotrantype = nullptr;
  controls::btn *cmdsave = nullptr, *cmdexit = nullptr, *cmdadj = nullptr;
  std::vector<programs::shares::SpreadRow> spread;  // the working set (`tmpStkAdj`)
  bool addmode = true;

  bool save();
  void adjust();
  void chooseButtons();  // "Save" or "Adj Stock", by the share and type
  void loadShares();
  programs::shares::ShareLineEntry entry() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void showAmount();
  void emptySpread();
  Shell& shell_;
  std::string unq_, type_, eunq_, oldShare_;
  std::function<programs::shares::ShareFooter()> footer_;
  std::function<void(const programs::shares::LineSave&)> saved_;
};

}  // namespace orv::forms::shares
