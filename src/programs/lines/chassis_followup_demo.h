#pragma once
// The follow-up of the demo's sold bikes, entered through the chassis
// follow-up of the vehicle sales book as a user enters it there: an R.T.O.
// account and a vehicle insurance account for the bills' charges and a
// financier (with its account) for the "Financer Wise" list; then on the
// first bill the R.T.O. and insurance amounts and a cover note, on every
// other bill the insurance amount alone, written and posted by the
// follow-up's update. (The demo's business type keeps financiers off the
// party accounts, so its bills get no financier from their party.)
#include <string>

namespace orv::programs::lines {

struct DemoChassisFollowUp {
  std::string financier;              // the financier's code
  std::string rtoAccount, insuranceAccount, financierAccount;
  int rows = 0;                       // chassis rows of the vehicle book
  int billsPosted = 0;
  std::string refusal;                // blank when all was saved
};

// Adds it to the demo installation in `dir` (after its vehicles are sold in
// `salesBook`).
DemoChassisFollowUp postDemoChassisFollowUp(const std::string& dir, const std::string& salesBook);

inline constexpr const char* kDemoFinancier = "CITY AUTO FINANCE";

}  // namespace orv::programs::lines
