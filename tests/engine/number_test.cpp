#include "engine/number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace orv::engine;

TEST(RoundHalfAway, RoundsOnTheShortestDecimalForm) {
  struct Case {
    double value;
    int decimals;
    double expected;
  } cases[] = {
      {1.005, 2, 1.01},       {84.74575, 4, 84.7458}, {2.675, 2, 2.68},  {-2.675, 2, -2.68},
      {0.5, 0, 1},            {-0.5, 0, -1},          {1.5, 0, 2},       {2.5, 0, 3},
      {-2.5, 0, -3},          {1.2344999, 3, 1.234},  {9.995, 2, 10.0},  {999.9999, 3, 1000.0},
      {0.0049, 2, 0.0},       {-0.004, 2, 0.0},       {1234.5, -1, 1230}, {1235, -1, 1240},
      {123.456, 5, 123.456},  {0.0, 2, 0.0},          {1e-9, 2, 0.0},    {0.015, 2, 0.02},
      {1.45, 1, 1.5},         {8.325, 2, 8.33},       {12345678.125, 2, 12345678.13},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(roundHalfAway(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
  }
  EXPECT_FALSE(std::signbit(roundHalfAway(-0.001, 2))) << "never -0";
}

TEST(FormatNumber, RightAlignedWithDecimalsOrRefused) {
  struct Case {
    double value;
    int width, decimals;
    const char* expected;  // nullptr: does not fit
  } cases[] = {
      {42, 5, 0, "   42"},        {-42, 5, 0, "  -42"},      {1.005, 6, 2, "  1.01"},
      {12.5, 6, 2, " 12.50"},     {99999, 5, 0, "99999"},    {100000, 5, 0, nullptr},
      {-9999, 5, 0, "-9999"},     {-10000, 5, 0, nullptr},   {999.995, 6, 2, nullptr},
      {0.5, 3, 2, ".50"},         {-0.001, 5, 2, " 0.00"},   {0, 1, 0, "0"},
      {1e300, 20, 2, nullptr},    {std::nan(""), 10, 2, nullptr},
  };
  for (const Case& c : cases) {
    auto got = formatNumber(c.value, c.width, c.decimals);
    if (c.expected) {
      ASSERT_TRUE(got.has_value()) << c.value;
      EXPECT_EQ(*got, c.expected);
    } else {
      EXPECT_FALSE(got.has_value()) << c.value << " gave " << got.value_or("");
    }
  }
}

TEST(FormatDecimalText, RoundsOnTheDigitsOrSaysWhy) {
  struct Case {
    const char* text;
    int width, decimals;
    DecimalFit fit;
    const char* expected;
  } cases[] = {
      {"103.50", 8, 2, DecimalFit::Fits, "  103.50"},   {"1.005", 6, 2, DecimalFit::Fits, "  1.01"},
      {"60.905", 8, 2, DecimalFit::Fits, "   60.91"},   {"-2.5", 4, 0, DecimalFit::Fits, "  -3"},
      {"-0.004", 5, 2, DecimalFit::Fits, " 0.00"},      {"999.995", 7, 2, DecimalFit::Fits, "1000.00"},
      {"999.995", 6, 2, DecimalFit::TooWide, ""},       {".5", 3, 2, DecimalFit::Fits, ".50"},
      {"+7", 4, 1, DecimalFit::Fits, " 7.0"},           {"0007.10", 6, 3, DecimalFit::Fits, " 7.100"},
      {"12345678901234567.89", 20, 2, DecimalFit::Fits, "12345678901234567.89"},
      {"1e3", 8, 2, DecimalFit::NotPlain, ""},          {"12a", 8, 2, DecimalFit::NotPlain, ""},
      {".", 8, 2, DecimalFit::NotPlain, ""},            {"1.2.3", 8, 2, DecimalFit::NotPlain, ""},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(formatDecimalText(c.text, c.width, c.decimals, out), c.fit) << c.text;
    if (c.fit == DecimalFit::Fits) {
      EXPECT_EQ(out, c.expected) << c.text;
    }
  }
}

TEST(ParseNumber, ReadsStoredTextWhateverTheLocale) {
  struct Case {
    const char* text;
    double expected;
  } cases[] = {{"   12.50", 12.5}, {"  -3", -3}, {"", 0}, {"     ", 0}, {".5", 0.5},
               {"-.25", -0.25},     {"+7", 7},   {"abc", 0}, {"1e3", 1000}};
  for (const Case& c : cases) EXPECT_EQ(parseNumber(c.text), c.expected) << c.text;
}

TEST(ReadNumber, AcceptsOnlyWholeNumbersAsStored) {
  struct Case {
    const char* text;
    std::optional<double> expected;
  } cases[] = {{"   12.50", 12.5}, {"  -3", -3}, {"", 0.0},         {"   ", 0.0},        {".5", 0.5},
               {"5.", 5.0},        {"-.25", -0.25}, {"+7", 7.0},   {"1.5E+02", 150.0}, {"-0", 0.0},
               {"12a.x", {}},      {"1,5", {}},     {"--5", {}},   {"nan", {}},        {"inf", {}},
               {"-inf", {}},       {"***", {}},     {"1 2", {}},   {"-", {}},          {".", {}},
               {"1e", {}},         {"0x10", {}},    {"1e999", {}}};
  for (const Case& c : cases) EXPECT_EQ(readNumber(c.text), c.expected) << "'" << c.text << "'";
}
