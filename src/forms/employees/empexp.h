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

class empexp : public ChartScreen, public accr::LedgerPanel {
  Q_OBJECT
 public:
  explicit empexp(Shell& shell, QWidget* parent = nullptr);

  void showVoucher(const std::string& unq);
  // The panel's account from "From" to "To" (the working branch); the
  // closing balance counts every later row of the year too.
  void view();
  const programs::accounts::AccountLedger& shown() const { return shown_; }

  controls::txt *txtdate, *txtemployee;
  controls::dropdownlst* cmbaccount;
  controls::txt *txtfrom, *txtto;
  controls::btn* cmdview;

 protected:
  void showEntry(const std::string& unq) override { showVoucher(unq); }
  std::vector<ChartEntry> listEntries() override;
  std::string openEntry(bool add, const std::string& unq) override;
  programs::employees::EmployeeSave removeEntry(const std::string& unq) override;
  void openRowAdd(const std::string& unq) override;
  programs::employees::EmployeeSave removeRow(const std::string& unq, const std::string& eunq) override;
  programs::employees::EmployeeSave saveRows() override;
  // The account list keeps its own keys.
  bool takesEntryKeys(QObject* watched) const override { return watched != cmbaccount; }

 private:
  programs::employees::ExpenseVoucher gridVoucher() const;
  programs::employees::ExpenseVoucher voucher_;
  programs::accounts::AccountLedger shown_;
};

void openempexp(Shell& shell);

}  // namespace orv::forms::employees
