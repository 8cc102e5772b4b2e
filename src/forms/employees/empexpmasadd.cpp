/*
 * Builds the pick screen that adds one expenses head to a voucher, by handing the shared base its
 * captions, list and save callback.
 */
#include "forms/employees/empexpmasadd.h"

#include "forms/masters/master_list.h"
#include "programs/employees/employee_sheets.h"

namespace orv::forms::employees {

namespace pe = programs::employees;

// The callback captures the voucher by value, so it does not depend on the caller's string staying
// alive.
empexpmasadd::empexpmasadd(Shell& shell, const std::string& voucher, QWidget* parent)
    : AccountPickScreen(shell, "empexpmasadd", "EMPEXPMASADD.SCX", "Add Expenses Head", "Expenses Head", "cmbhead",
                        "cempexphead", &pe::expenseHeads,
                        [voucher](Session& s, const std::string& code) { return pe::addExpenseHead(s, voucher, code); },
                        parent) {}

void openempexpmasadd(Shell& shell, const std::string& voucher) {
  empexpmasadd screen(shell, voucher);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::employees
