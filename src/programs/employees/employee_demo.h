#pragma once
// The demo firm's employees: two salesmen (salary accounts), two expense
// heads, three work-chart sheets with advances paid from the cash book and
// an expense voucher set against them, all through the charts' own saves.
#include <string>
#include <vector>

#include "lib/amount.h"

namespace orv::programs::employees {

struct DemoEmployees {
  std::vector<std::string> employees, heads, sheets;
  std::string voucher;
  Amount advances;  // paid in all
  std::string refusal;  // blank when all was saved
};

DemoEmployees postDemoEmployees(const std::string& dir);

inline constexpr const char* kDemoSalesman = "RAJU PATIL";

}  // namespace orv::programs::employees
