/*
 * Checks the byte strings that serve as index keys, where plain string comparison has to give the
 * wanted order. numberKey turns a double into eight bytes that sort as the number does, and
 * numberFromKey turns them back. descendingKey flips the order of keys of equal width, numeric
 * ones included. wholeNumberText and padKey make fixed-width text, one filling with blanks on the
 * left and the other on the right.
 */
#include "engine/key.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/error.h"

namespace orv::engine {
namespace {

TEST(NumberKey, OrdersAsTheNumberAcrossSignsAndMagnitudes) {
  const double inf = std::numeric_limits<double>::infinity();
  // Ascending.
  const double values[] = {-inf, -1e300, -12345.678, -100, -10, -2, -1.5, -1, -0.5, -0.01,
                           -1e-300, 0, 1e-300, 0.01, 0.5, 1, 1.5, 2, 10, 100, 12345.678,
                           1e300, inf};
  const int n = static_cast<int>(std::size(values));
  for (int i = 0; i < n; ++i) {
    std::string ki = numberKey(values[i]);
    ASSERT_EQ(ki.size(), 8u);
    EXPECT_EQ(numberFromKey(ki), values[i]);
    // Each value is compared with every later one, not only its neighbour, so a break between
    // distant magnitudes or across the sign shows up as well.
    for (int j = i + 1; j < n; ++j)
      EXPECT_LT(ki, numberKey(values[j])) << values[i] << " vs " << values[j];
  }
}

TEST(NumberKey, MinusZeroIsZeroAndNanSortsLast) {
  // The two zeros compare equal as numbers, so different keys would make a search for one miss the
  // other.
  EXPECT_EQ(numberKey(-0.0), numberKey(0.0));
  EXPECT_GT(numberKey(std::nan("")), numberKey(std::numeric_limits<double>::infinity()));
  EXPECT_THROW(numberFromKey("1234567"), UsageError);
}

TEST(DescendingKey, ReversesTheOrderOfEqualWidthKeys) {
  // In ascending order the blank (0x20) puts "AB  " before "ABC " with its C (0x43); the flipped
  // keys must say the opposite.
  EXPECT_GT(descendingKey("AB  "), descendingKey("ABC "));
  EXPECT_GT(descendingKey(numberKey(-1)), descendingKey(numberKey(1)));
  EXPECT_EQ(descendingKey(descendingKey("x\xff\x01")), "x\xff\x01");
}

TEST(WholeNumberText, RoundsHalfAwayAndRightAligns) {
  struct Case {
    double value;
    int width;
    const char* text;
  } cases[] = {
      {42, 5, "   42"},
      {0, 3, "  0"},
      {-5, 4, "  -5"},
      {2.5, 3, "  3"},
      {-2.5, 3, " -3"},
      {1234.49, 10, "      1234"},
      {12345, 5, "12345"},
      {99999999 - 20240131.0, 19, "           79759868"},
  };
  for (const auto& c : cases) EXPECT_EQ(wholeNumberText(c.value, c.width), c.text) << c.value;
}

TEST(WholeNumberText, RefusesANumberThatDoesNotFit) {
  // Six digits do not fit in 5, and -1000 needs five places because the sign counts towards the
  // width.
  EXPECT_THROW(wholeNumberText(123456, 5), ValueError);
  EXPECT_THROW(wholeNumberText(-1000, 4), ValueError);
  EXPECT_THROW(wholeNumberText(std::numeric_limits<double>::infinity(), 19), ValueError);
  EXPECT_EQ(padKey("ab", 4), "ab  ");
}

}  // namespace
}  // namespace orv::engine
