#pragma once
// `inv/empatt`: "Employee Work Chart/Attendance" (menu id `empatt`): one
// sheet a date, moved through with First, Previous, Next, Last and Find;
// the grid of the sheet's employees (locations, work, calls, advance);
// "Add", "Delete", "Save" and "Refresh Grid" under it, and "Add (F2)",
// "Edit (F3)", "Delete(F4)", "Exit" for the sheets. Saving the grid pays
// the advances from the cash book.
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <string>
#include <vector>

#include "controls/editgrid.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "forms/employees/chart_parts.h"
#include "programs/employees/employee_sheets.h"

namespace orv::forms::employees {

class empatt : public ChartScreen {
  Q_OBJECT
 public:
  explicit empatt(Shell& shell, QWidget* parent = nullptr);

  // Shows sheet `unq` (blank: none), the grid read again from the table.
  void showSheet(const std::string& unq);

  controls::txt* txtdate;
  QCheckBox *chksunday, *chkholiday;
  controls::lbl* lblday;

 protected:
  void showEntry(const std::string& unq) override { showSheet(unq); }
  std::vector<ChartEntry> listEntries() override;
  std::string openEntry(bool add, const std::string& unq) override;
  programs::employees::EmployeeSave removeEntry(const std::string& unq) override;
  void openRowAdd(const std::string& unq) override;
  programs::employees::EmployeeSave removeRow(const std::string& unq, const std::string& eunq) override;
  programs::employees::EmployeeSave saveRows() override;

 private:
  // The grid's rows as the sheet to save.
  programs::employees::Sheet gridSheet() const;
  programs::employees::Sheet sheet_;
};

// The day's name: "Sunday" .. "Saturday"; blank for no date.
std::string dayName(const std::string& date);

void openempatt(Shell& shell);

}  // namespace orv::forms::employees
