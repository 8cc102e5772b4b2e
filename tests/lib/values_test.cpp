/*
 * Checks the value types for zero-filled codes, signed amounts and stock figures that count packs
 * and loose pieces. Tables of cases push values through parsing, text and conversion and back, so
 * a change in one direction shows up against the other. Inputs that must be refused are checked by
 * exception type.
 */
#include "lib/values.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace orv {
namespace {

TEST(ZeroCodeValue, ZeroFilledTextParseAndFullSpace) {
  struct Case { long number; int width; const char* text; };
  const Case cases[] = {{7, 3, "007"}, {0, 6, "000000"}, {42, 6, "000042"}, {999999999, 9, "999999999"}};
  for (const auto& c : cases) {
    ZeroCode code(c.number, c.width);
    EXPECT_EQ(code.text(), c.text);
    EXPECT_EQ(ZeroCode::parse(c.text, c.width), code);
  }
  EXPECT_EQ(ZeroCode::parse(" 12 ", 6).text(), "000012");
  EXPECT_EQ(ZeroCode(41, 6).next().text(), "000042");
  EXPECT_THROW(ZeroCode(999, 3).next(), std::out_of_range);  // full: never "***"
  EXPECT_THROW(ZeroCode(-1, 3), std::out_of_range);
  EXPECT_THROW(ZeroCode::parse("12A", 6), std::invalid_argument);
  // Seven digits do not fit a width of six: that is a range error, while a letter is an argument
  // error.
  EXPECT_THROW(ZeroCode::parse("1234567", 6), std::out_of_range);
}

TEST(SignedAmountValue, SideAndSignAgree) {
  struct Case { const char* amount; const char* cd; const char* stored; };
  // The side decides the stored sign, so -100 on side D stays -100.00 and is not flipped twice.
  // Halves round away from zero, and a lower-case side is accepted.
  const Case cases[] = {{"100", "D", "-100.00"}, {"100", "C", "100.00"}, {"-100", "D", "-100.00"},
                        {"1.005", "C", "1.01"}, {"84.745", "d", "-84.75"}};
  for (const auto& c : cases) {
    SignedAmount a = Amount::parse(c.amount)->onSide(c.cd);
    EXPECT_EQ(a.text(), c.stored);
    EXPECT_EQ(a.cd(), a.negative() ? "D" : "C");
  }
  EXPECT_EQ(SignedAmount().cd(), "C");
  // As plain doubles 0.1 + 0.2 differs from 0.3, so this equality needs exact amounts.
  EXPECT_EQ(Amount::ofNumber(0.1) + Amount::ofNumber(0.2), Amount::ofNumber(0.3));
  EXPECT_THROW(Amount::rupees(5).onSide("X"), std::invalid_argument);
}

TEST(StockNotationValue, MinorUnitsAndBack) {
  StockNotation box12{12, 2, false};
  struct Case { double figure, minor; };
  // The decimals are loose pieces, not a fraction: 5.07 with 12 to the box is 5 * 12 + 7 = 67.
  const Case cases[] = {{5.07, 67}, {3.01, 37}, {1, 12}, {2.06, 30}, {-0.08, -8}, {0, 0}};
  for (const auto& c : cases) {
    EXPECT_NEAR(box12.toMinor(c.figure), c.minor, 1e-9) << c.figure;
    EXPECT_DOUBLE_EQ(box12.fromMinor(c.minor), c.figure) << c.minor;
  }
  EXPECT_DOUBLE_EQ(box12.fromMinor(12), 1.0);     // not 0.12
  EXPECT_DOUBLE_EQ(box12.fromMinor(-8), -0.08);   // not -1.04 or 0.92
  // A pack of 144 needs three decimals for its loose pieces: 150 = 1 * 144 + 6 reads as 1.006.
  StockNotation box144{144, 3, false};
  EXPECT_DOUBLE_EQ(box144.fromMinor(150), 1.006);
  StockNotation kg{1, 1, true};
  EXPECT_DOUBLE_EQ(kg.fromMinor(12.5), 12.5);
  EXPECT_DOUBLE_EQ(kg.toMinor(12.5), 12.5);
}

}  // namespace
}  // namespace orv
