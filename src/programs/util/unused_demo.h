#pragma once
// The demo company's unused masters, saved as their master screens save
// them: an account no document or voucher names, a make with one product
// that nothing sells or buys, and a serial of no stock that no line names.
// The unused-masters tool lists and deletes them; nothing else reads them.
#include <string>

namespace orv::programs::util {

inline constexpr const char* kDemoUnusedAccount = "SHARMA AGENCIES (UNUSED)";
inline constexpr const char* kDemoUnusedMake = "OLDSTAR (UNUSED)";
inline constexpr const char* kDemoUnusedProduct = "OLDSTAR MODEL X (UNUSED)";
inline constexpr const char* kDemoUnusedSerial = "UNUSED-SN-0001";

struct DemoUnused {
  std::string account, accountName;
  std::string make, makeName;
  std::string product, productName;
  std::string serial, serialText;
  std::string refusal;  // blank when all was saved
};

// Adds them to the demo installation in `dir`.
DemoUnused postDemoUnused(const std::string& dir);

}  // namespace orv::programs::util
