#pragma once
// `i_warn` "Due Premium List" (menu id `insdue`): each opening first moves
// every overdue due date on by one period, then lists the policies due
// within their warning days, a row due after today light green, the others
// light red.
#include <QDialog>
#include <QKeyEvent>
#include <QTableWidget>
#include <vector>

#include "controls/btn.h"
#include "controls/screen.h"
#include "forms/dispatch.h"
#include "lib/date.h"
#include "programs/insurance/insurance_policies.h"

namespace orv::forms::insure {

class i_warn : public QDialog {
  Q_OBJECT
 public:
  // `today` is the computer's date on the desktop.
  i_warn(Shell& shell, const Date& today, QWidget* parent = nullptr);
  const std::vector<programs::insurance::DueRow>& rows() const { return rows_; }

  static const QColor& lightGreen();
  static const QColor& lightRed();

  QTableWidget* grdpolicy;
  controls::btn* cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::vector<programs::insurance::DueRow> rows_;
};

void openi_warn(Shell& shell);

}  // namespace orv::forms::insure
