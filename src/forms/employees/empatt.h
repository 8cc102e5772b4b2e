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

class empatt : public QDialog {
  Q_OBJECT
 public:
  explicit empatt(Shell& shell, QWidget* parent = nullptr);

  // The sheet shown; blank for none.
  const std::string& current() const { return unq_; }
  // Shows sheet `unq` (blank: none), the grid read again from the table.
  void showSheet(const std::string& unq);
  // Reads the date list again.
  void reloadList();
  const std::vector<programs::employees::SheetEntry>& entries() const { return entries_; }

  void move(int step);
  void find();
  void addSheet();
  void editSheet();
  void deleteSheet();
  void addRow();
  void deleteRow();
  void saveGrid();
  void refreshGrid();
  void exitScreen();

  controls::txt* txtdate;
  QCheckBox *chksunday, *chkholiday;
  controls::lbl* lblday;
  controls::editgrid* grid;
  ChartButtons buttons;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  // The grid's rows as the sheet to save.
  programs::employees::Sheet gridSheet() const;
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::vector<programs::employees::SheetEntry> entries_;
  programs::employees::Sheet sheet_;
  std::string unq_;
  bool rowVisited_ = false;  // the cursor has stood on a row of the grid
};

// The day's name: "Sunday" .. "Saturday"; blank for no date.
std::string dayName(const std::string& date);

void openempatt(Shell& shell);

}  // namespace orv::forms::employees
