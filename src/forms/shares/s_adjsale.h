#pragma once
// `s_adjsale` "Sales Adjustment to Purchase": spreads the shares of a sale
// or outward line over the share's purchase and inward lines of every demat
// account. The working set is the line screen's; F3 on a row proposes what
// it takes (else what is still to spread, at most the row's balance) in
// the adjustment box, whose "Save" sets the row's take.
#include <QDialog>
#include <QLineEdit>
#include <QTreeWidget>
#include <vector>

#include "controls/btn.h"
#include "forms/dispatch.h"
#include "programs/shares/share_bills.h"

namespace orv::forms::shares {

class s_adjsale : public QDialog {
 public:
  // `rows` is the working set, gathered afresh here for `share` and line
  // `eunq` (blank for a new line); `saleqty` the line's shares.
  s_adjsale(Shell& shell, std::vector<programs::shares::SpreadRow>& rows, const std::string& share,
            const std::string& eunq, std::int64_t saleqty);
  QTreeWidget* lstpur = nullptr;
  QLineEdit *txtpurtot = nullptr, *txtsaltot = nullptr;
  QLineEdit *txtdate = nullptr, *txtbillno = nullptr, *txtqty = nullptr;
  controls::btn* cmdsave = nullptr;
  controls::btn* cmdexit = nullptr;

  void editRow();   // F3 on the current row
  void saveTake();  // the box's "Save"
  void leave();     // "Exit"

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void fill();
  std::size_t current() const;
  Shell& shell_;
  std::vector<programs::shares::SpreadRow>& rows_;
  std::vector<std::size_t> shown_;  // the working set's rows listed (balance not zero)
  std::int64_t saleqty_;
};

}  // namespace orv::forms::shares
