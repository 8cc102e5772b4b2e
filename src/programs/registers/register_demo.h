#pragma once
// What the registers add to the demo company: a second sales book whose
// bills print under the series "AB", three invoices of it in the year's
// first month to the demo's second customer (two of them with a "Reg.No.",
// the order number), and the
// second of them deleted again, so that the missing bills list has a gap
// to show. Everything through the book save, the document and line saves,
// the totalling and posting, and the document delete the screens use.
#include <string>

namespace orv::programs::registers {

inline constexpr const char* kDemoSeriesBookName = "SALES AB";
inline constexpr const char* kDemoSeriesCustomer = "M00001";
inline constexpr const char* kDemoRegNo1 = "MH12AB1001";
inline constexpr const char* kDemoRegNo2 = "MH12AB1002";

struct RegisterDemo {
  std::string book;         // the book's code
  std::string party;        // its buyer's account
  int invoices = 0;         // saved and posted
  std::string deletedUnq;   // the invoice deleted again
  long deletedNumber = 0;
  std::string refusal;      // what stopped it ("" none)
};

RegisterDemo postDemoRegisters(const std::string& dir);

}  // namespace orv::programs::registers
