/*
 * Sets up the shared account picking screen to add an employee to one sheet, with employeeAccounts
 * as the list and addSheetEmployee as the save.
 */
#include "forms/employees/empattmasadd.h"

#include "forms/masters/master_list.h"
#include "programs/employees/employee_sheets.h"

namespace orv::forms::employees {

namespace pe = programs::employees;

// The lambda holds its own copy of the sheet's key, so it does not depend on the caller's string.
empattmasadd::empattmasadd(Shell& shell, const std::string& sheet, QWidget* parent)
    : AccountPickScreen(shell, "empattmasadd", "EMPATTMASADD.SCX", "Add Employee Task", "Employee Name", "cmbemployee",
                        "cempattmas", &pe::employeeAccounts,
                        [sheet](Session& s, const std::string& code) { return pe::addSheetEmployee(s, sheet, code); },
                        parent) {}

void openempattmasadd(Shell& shell, const std::string& sheet) {
  empattmasadd screen(shell, sheet);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::employees
