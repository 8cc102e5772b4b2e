/*
 * Pins how an amount is spelled out in words and how such text is broken into three lines. The two
 * meet at the end, where a spelled amount is broken at width 80. The words are compared exactly,
 * so any change of spelling or grouping fails here.
 */
#include "lib/words.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace orv {
namespace {

TEST(AmountInWords, IndianGroupingAndTheSystemsSpellings) {
  struct Case { double amount; const char* words; };
  // Grouping goes by crore, lac, thousand and hundred: 1234567.89 splits into 12 lac, 34 thousand,
  // 5 hundred, 67 and 89 paise. A zero rupee part is still read as ZERO, while zero paise are left
  // out.
  const Case cases[] = {
      {1234567.89, "TWELVE LAC THIRTY FOUR THOUSAND FIVE HUNDRED SIXTY SEVEN AND PAISE EIGHTY NINE ONLY"},
      {105, "ONE HUNDRED FIVE ONLY"},
      {100000, "ONE LAC ONLY"},
      {10000000, "ONE CRORE ONLY"},
      {0.50, "ZERO AND PAISE FIFTY ONLY"},
      {0, "ZERO ONLY"},
      {20, "TWENTY ONLY"},
      {15, "FIFTEEN ONLY"},
      {90, "NINTY ONLY"},
      {19, "NINTEEN ONLY"},
      {99.99, "NINTY NINE AND PAISE NINTY NINE ONLY"},
      {1000.05, "ONE THOUSAND AND PAISE FIVE ONLY"},
      {999999999.99,
       "NINTY NINE CRORE NINTY NINE LAC NINTY NINE THOUSAND NINE HUNDRED NINTY NINE "
       "AND PAISE NINTY NINE ONLY"},
      {2.005, "TWO AND PAISE ONE ONLY"},  // rounded half away before reading
  };
  for (const auto& c : cases) EXPECT_EQ(amountInWords(c.amount), c.words) << c.amount;
  EXPECT_THROW(amountInWords(-1), std::invalid_argument);
  // The largest amount that can be read is 999999999.99; one paisa more is refused.
  EXPECT_THROW(amountInWords(1e9), std::invalid_argument);
}

TEST(BreakLines, AtBlanksKeepingThreeLines) {
  using L = std::array<std::string, 3>;
  struct Case { const char* text; int width; L lines; };
  const Case cases[] = {
      {"ABCDE", 5, {"ABCDE", "", ""}},             // exactly the width: one line
      {"AB CD EF", 5, {"AB CD", "EF", ""}},
      {"ABC DEFGH", 5, {"ABC", "DEFGH", ""}},
      {"ABCDE FGH", 5, {"ABCDE", "FGH", ""}},      // the blank at width+1 is found
      {"ABCDEFGHIJK", 5, {"ABCDE", "FGHIJ", "K"}}, // no blank: cut at the width
      {"A B C D E F G H", 1, {"A", "B", "C"}},     // a fourth line is dropped
      {"", 80, {"", "", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(breakLines(c.text, c.width), c.lines) << c.text;

  // The text up to NINE is 78 characters and the blank with ONLY would make it 83, so the last
  // word moves to the second line.
  auto lines = breakLines(amountInWords(1234567.89), 80);
  EXPECT_EQ(lines[0], "TWELVE LAC THIRTY FOUR THOUSAND FIVE HUNDRED SIXTY SEVEN AND PAISE EIGHTY NINE");
  EXPECT_EQ(lines[1], "ONLY");
  EXPECT_EQ(lines[2], "");
}

}  // namespace
}  // namespace orv
