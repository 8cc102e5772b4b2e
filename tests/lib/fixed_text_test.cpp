/*
 * Checks that a FixedText holds text up to its declared capacity, compares and sorts like the
 * string it holds, and can be assigned from a view of its own characters.
 */
#include "lib/fixed_text.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace orv {
namespace {

TEST(FixedText, KeepsTextsThatFitAndRefusesLongerOnes) {
  FixedText<6> code = "P00001";
  EXPECT_EQ(code, "P00001");
  EXPECT_EQ(code.size(), 6u);
  EXPECT_THROW(code = "P000012", std::length_error);
  EXPECT_EQ(code, "P00001") << "a refused text leaves the old one";
  code = std::string_view();
  EXPECT_TRUE(code.empty());
}

TEST(FixedText, OrdersAndComparesAsItsText) {
  const std::vector<FixedText<8>> dates = {"20240501", "20240430", "2024050"};
  EXPECT_LT(dates[1], dates[0]);
  EXPECT_LT(dates[2], dates[0]) << "a prefix sorts first, as strings do";
  EXPECT_EQ(std::string(dates[0]), "20240501");
  EXPECT_NE(dates[0], std::string("20240430"));
  std::map<std::string, int> byCode;
  byCode[FixedText<6>("A1")] += 2;  // used where a string key is wanted
  EXPECT_EQ(byCode.at("A1"), 2);
}

TEST(FixedText, TakesAViewOfItselfWhenTrimmed) {
  FixedText<12> key = "SIP0001   ";
  // The view points into key's own storage, so source and destination overlap during the
  // assignment; the three trailing blanks are dropped.
  key = key.view().substr(0, 7);
  EXPECT_EQ(key, "SIP0001");
}

}  // namespace
}  // namespace orv
