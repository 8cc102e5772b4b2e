#pragma once
// `inv/empexpmasadd`: "Add Expenses Head", one more head on the current
// voucher: the list "Expenses Head" (by name, with the city), "Save" and
// "Exit".
#include <string>

#include "forms/dispatch.h"
#include "forms/employees/chart_parts.h"

namespace orv::forms::employees {

class empexpmasadd : public AccountPickScreen {
 public:
  empexpmasadd(Shell& shell, const std::string& voucher, QWidget* parent = nullptr);
};

void openempexpmasadd(Shell& shell, const std::string& voucher);

}  // namespace orv::forms::employees
