#pragma once
// `inv/empexp`: "Employee Expenses Chart" (menu id `empexp`): the expense
// vouchers moved through with First, Previous, Next, Last and Find; the
// grid of the voucher's heads and amounts with "Add", "Delete", "Save" and
// "Refresh Grid" under it; "Add (F2)", "Edit (F3)", "Delete(F4)", "Exit";
// and beside them the ledger panel "A/c Ledger", set to the voucher's
// employee for the whole year each time a voucher is shown.
#include <QDialog>
#include <QKeyEvent>
#include <string>
#include <vector>

#include "controls/dropdownlst.h"
#include "controls/editgrid.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/accr/ledger_panel.h"
#include "forms/dispatch.h"
#include "forms/employees/chart_parts.h"
#include "programs/accounts/ledger.h"
#include "programs/employees/employee_sheets.h"

namespace orv::forms::employees {

class empexp : public QDialog, public accr::LedgerPanel {
  Q_OBJECT
 public:
  explicit empexp(Shell& shell, QWidget* parent = nullptr);

  const std::string& current() const { return unq_; }
  void showVoucher(const std::string& unq);
  void reloadList();
  const std::vector<programs::employees::ExpenseEntry>& entries() const { return entries_; }
  // The panel's account from "From" to "To" (the working branch); the
  // closing balance counts every later row of the year too.
  void view();
  const programs::accounts::AccountLedger& shown() const { return shown_; }

  void move(int step);
  void find();
  void addVoucher();
  void editVoucher();
  void deleteVoucher();
  void addRow();
  void deleteRow();
  void saveGrid();
  void refreshGrid();
  void exitScreen();

  controls::txt *txtdate, *txtemployee;
  controls::editgrid* grid;
  ChartButtons buttons;
  controls::dropdownlst* cmbaccount;
  controls::txt *txtfrom, *txtto;
  controls::btn* cmdview;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  programs::employees::ExpenseVoucher gridVoucher() const;
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::vector<programs::employees::ExpenseEntry> entries_;
  programs::employees::ExpenseVoucher voucher_;
  programs::accounts::AccountLedger shown_;
  std::string unq_;
  bool rowVisited_ = false;
};

void openempexp(Shell& shell);

}  // namespace orv::forms::employees
