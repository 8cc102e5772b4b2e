#pragma once
// `inv/empattmasadd`: "Add Employee Task", one more employee on the current
// sheet: the list "Employee Name" (the employees by name, with their city),
// "Save" and "Exit".
#include <string>

#include "forms/dispatch.h"
#include "forms/employees/chart_parts.h"

namespace orv::forms::employees {

class empattmasadd : public AccountPickScreen {
 public:
  empattmasadd(Shell& shell, const std::string& sheet, QWidget* parent = nullptr);
};

void openempattmasadd(Shell& shell, const std::string& sheet);

}  // namespace orv::forms::employees
