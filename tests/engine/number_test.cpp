/*
 * Checks the conversions between doubles and the text of numeric fields, in both directions. On
 * the way out, roundHalfAway, formatNumber and formatDecimalText round halves away from zero as
 * the decimal digits show them, and the two formatters report a number too wide for its field
 * instead of cutting it. On the way in, parseNumber turns unreadable text into 0, while readNumber
 * returns no value for it. Negative zero must not come out of rounding or of readNumber.
 */
#include "engine/number.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <optional>

using namespace orv::engine;

// The double nearest 1.005 lies slightly below it, so rounding the binary value to 2 decimals
// would give 1.00; going by the shortest decimal text gives 1.01. Negative decimals round to the
// left of the point: with -1, 1234.5 becomes 1230 and 1235 becomes 1240.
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
  // Needs its own check because -0.0 == 0.0 holds, so the comparisons above would accept a
  // negative zero.
  EXPECT_FALSE(std::signbit(roundHalfAway(-0.001, 2))) << "never -0";
}

// The width covers sign, point and decimals. 0.5 with 2 decimals needs four places as 0.50, so in
// a width of 3 the leading zero is dropped. Rounding comes before the fit: 999.995 becomes
// 1000.00, seven characters, and is refused in 6. A value that rounds to zero loses its minus.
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

// Rounds the digits of the text without passing through a double, so 12345678901234567.89 keeps
// all 19 digits, more than a double can hold. Leading zeros and a plus sign are dropped, so
// 0007.10 with 3 decimals gives 7.100. Exponents and malformed text are NotPlain, which is a
// different answer from TooWide.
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
    // The output text is compared only when the number fits; for the other results nothing is
    // required of it.
    if (c.fit == DecimalFit::Fits) {
      EXPECT_EQ(out, c.expected) << c.text;
    }
  }
}

// The lenient reader: blank text and letters both give 0, so a caller cannot tell an empty field
// from a damaged one by the result. An exponent is accepted, so 1e3 reads as 1000.
TEST(ParseNumber, ReadsStoredTextWhateverTheLocale) {
  struct Case {
    const char* text;
    double expected;
  } cases[] = {{"   12.50", 12.5}, {"  -3", -3}, {"", 0}, {"     ", 0}, {".5", 0.5},
               {"-.25", -0.25},     {"+7", 7},   {"abc", 0}, {"1e3", 1000}};
  for (const Case& c : cases) EXPECT_EQ(parseNumber(c.text), c.expected) << c.text;
}

// Blank text is a valid 0 here too, but text that is not a number from end to end gives no value.
// That includes nan, inf, hexadecimal and 1e999, which overflows a double. A point needs a digit
// on at least one side: 5. and .5 pass, a lone point does not.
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

// Stored numbers in their usual form are read by a short path; whatever the
// form, the double must be the correctly rounded value of the decimal text
// (what std::from_chars gives), and every other form must still go through
// the strict grammar.
TEST(ReadNumber, StoredFormGivesTheCorrectlyRoundedDouble) {
  // Computes the expected value by another route. Blanks and the sign are taken off first because
  // std::from_chars skips no blanks and accepts no plus; the sign is put back at the end, except
  // on a zero. Parsing stops at the first character that cannot belong to the number, so trailing
  // NUL padding has no effect.
  auto reference = [](std::string text) {
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.erase(0, 1);
    if (!text.empty() && text[0] == '.') text.insert(0, "0");
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v == 0 ? 0.0 : negative ? -v : v;
  };
  struct Case {
    const char* name;
    // A std::string with an explicit length, since the padded case contains NUL characters that a
    // plain C string would end at.
    std::string text;
  } cases[] = {
      {"cents", "      0.10"},          {"third of a cent", "   0.33333"},
      {"fifteen digits", "123456789012.345"}, {"fifteen decimals", ".123456789012345"},
      {"sixteen digits go the long way", "1234567890123.456"},
      {"seventeen digits", "99999999999999999"}, {"negative cents", "   -1234.07"},
      {"signed plus", "+0.7"},              {"point last", "   42."},
      {"left aligned", "12.5      "},        {"nul padded", std::string("7.25\0\0", 6)},
      {"largest exact whole", "999999999999999"}, {"tiny", "0.000000000000001"},
  };
  // A whole number of up to fifteen digits is below 2^53 and therefore exact in a double; beyond
  // that digits can be lost. The cases lie on both sides of that limit, and the comparison is
  // exact, with no tolerance.
  for (const Case& c : cases) {
    std::optional<double> got = readNumber(c.text);
    ASSERT_TRUE(got.has_value()) << c.name;
    EXPECT_EQ(*got, reference(c.text)) << c.name;
  }
  // A fixed-seed sweep of field-like texts: widths 4 to 16, 0 to 6 decimals.
  std::mt19937_64 random(20261227);
  for (int i = 0; i < 200000; ++i) {
    int decimals = static_cast<int>(random() % 7);
    int digits = 1 + static_cast<int>(random() % 15);
    std::string body;
    for (int k = 0; k < digits; ++k) body += static_cast<char>('0' + random() % 10);
    // The point goes in only when a digit is left in front of it: 12345 with 2 decimals becomes
    // 123.45, while 12 with 2 stays a whole number.
    if (decimals > 0 && decimals < digits) body.insert(body.size() - decimals, ".");
    if (random() % 3 == 0) body.insert(0, "-");
    std::string text = std::string(random() % 4, ' ') + body;
    std::optional<double> got = readNumber(text);
    ASSERT_TRUE(got.has_value()) << text;
    ASSERT_EQ(*got, reference(text)) << "'" << text << "'";
    // Text such as -000 can come up in the sweep, and the equality above would let a negative zero
    // pass.
    ASSERT_FALSE(std::signbit(*got) && *got == 0) << "never -0: " << text;
  }
}

// Each text starts or ends like an acceptable number, so a reader that stopped at the first odd
// character would return a plausible wrong value, such as 12 for "12-" or 1 for "1,234.00". Only
// blanks may lead: a tab is refused, and so is a blank between sign and digits.
TEST(ReadNumber, NearMissesOfTheStoredFormStayRefused) {
  struct Case {
    const char* name;
    const char* text;
  } cases[] = {{"two points", "1.2.3"},      {"inner blank", " 12 34"},   {"sign after digits", "12-"},
               {"two signs", "+-1"},          {"comma", "1,234.00"},       {"letter", "12.5x"},
               {"sign alone", "   -"},        {"point alone", "  ."},      {"tab", "\t12"},
               {"blank after sign", "- 5"},   {"exponent without digits", "1.5e"}};
  for (const Case& c : cases) EXPECT_FALSE(readNumber(c.text).has_value()) << c.name;
}
