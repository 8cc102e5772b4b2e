#pragma once
// The demo firm's own insurance: a monthly life policy whose premium falls
// due in the demo's month (so the due list shows it), a yearly general
// policy on the shop and the life policy's premium paid this month, each
// saved through its own save.
#include <string>

#include "lib/date.h"

namespace orv::programs::insurance {

inline constexpr const char* kDemoLifePolicy = "JEEVAN ANAND 123456789";
inline constexpr const char* kDemoGeneralPolicy = "SHOP FIRE POLICY 99001";

struct DemoInsurance {
  std::string life, general;  // the policies' codes
  std::string lifeDue;        // the life policy's due date, stored form
  std::string payment;        // the premium payment's key
  std::string refusal;        // blank when all was saved
};

// Adds them to the demo installation in `dir`; `today` is the day the demo
// is made.
DemoInsurance postDemoInsurance(const std::string& dir, const Date& today);

}  // namespace orv::programs::insurance
