/*
 * Pins how numbers become fixed-width report text and how quantities are written in packs,
 * comparing the exact text with its padding. The formatters round halves away from zero on the
 * number's decimal digits, not on its binary approximation, and a value that rounds to zero loses
 * its minus sign. The column variants differ in what they leave blank and in how they treat signs
 * and decimals.
 */
#include "lib/number_format.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(FixedWidth, RoundsHalfAwayAndGivesUpDecimalsBeforeStarring) {
  struct Case { double value; int width, decimals; const char* text; };
  // 123.456 with two decimals needs six characters, so in width 5 it gives up one and becomes
  // 123.5; 12345.6 gives up both and becomes 12346. 1000 in width 3 has no decimals left to give,
  // so it turns into stars.
  const Case cases[] = {
      {7, 3, 0, "  7"},       {12.5, 5, 1, " 12.5"},   {1.005, 6, 2, "  1.01"},
      {-2.5, 4, 0, "  -3"},   {123.456, 5, 2, "123.5"}, {12345.6, 5, 2, "12346"},
      {1000, 3, 0, "***"},    {-100, 3, 0, "***"},      {0, 4, 2, "0.00"},
      {-0.001, 6, 2, "  0.00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fixedWidth(c.value, c.width, c.decimals), c.text) << c.value << " " << c.width;
}

TEST(ZeroFilledForms, StrzTnTin) {
  struct Case { double value; int width, decimals; const char* strz; const char* tn; };
  // strz fills the width with zeros, 42 in six places being 000042, while TN gives the same digits
  // without padding. Both fall back to stars when the number does not fit.
  const Case cases[] = {
      {7, 3, 0, "007", "7"},           {12.5, 5, 1, "012.5", "12.5"},
      {0, 6, 0, "000000", "0"},        {1000, 3, 0, "***", "***"},
      {42, 6, 0, "000042", "42"},      {999999999, 9, 0, "999999999", "999999999"},
      {3, 2, 0, "03", "3"},            {1234.567, 10, 2, "0001234.57", "1234.57"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(strz(c.value, c.width, c.decimals), c.strz) << c.value;
    EXPECT_EQ(TN(c.value, c.width, c.decimals), c.tn) << c.value;
  }
  EXPECT_EQ(tin(3.7), "4");
  EXPECT_EQ(tin(10), "10");
}

TEST(PackNotation, WholePacksAndThreeDigitsOfLoose) {
  struct Case { double qty, pack, notation; };
  // Whole packs stand before the point and loose pieces count as thousandths: 27 in twelves is two
  // packs and three loose, 2.003. The sign covers the whole figure, so -5 is -0.005. A pack of 0
  // or 1 returns the quantity unchanged.
  const Case cases[] = {
      {27, 12, 2.003}, {24, 12, 2.0}, {5, 0, 5},     {5, 1, 5},    {7.5, 1, 7.5},
      {-27, 12, -2.003}, {-5, 12, -0.005}, {11, 12, 0.011}, {999, 1000, 0.999},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(strp(c.qty, c.pack), c.notation) << c.qty << "/" << c.pack;
}

TEST(PackNotation, PacksAreCountedOnTheDecimalDigits) {
  // 0.3 / 0.1 is 2.9999999999999996 in binary and its remainder
  // 0.09999999999999998: three whole packs, nothing loose.
  struct Case { double qty, pack, notation; };
  // In 25.5 by 12 the loose 1.5 is rounded to a whole 2, giving 2.002.
  const Case cases[] = {{0.3, 0.1, 3.0}, {0.7, 0.1, 7.0}, {2.5, 0.5, 5.0}, {25.5, 12, 2.002}, {-0.3, 0.1, -3.0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(strp(c.qty, c.pack), c.notation) << c.qty << "/" << c.pack;
}

TEST(FixedWidth, HalvesRoundAwayFromZeroOnTheDigitsTheNumberWasReadFrom) {
  struct Case { double value; int width, decimals; const char* text; };
  // 1.005 is stored slightly below its written value, so rounding the binary number would give
  // 1.00 instead of 1.01.
  const Case cases[] = {
      {1.005, 8, 2, "    1.01"},     {-1.005, 8, 2, "   -1.01"},  {2.675, 6, 2, "  2.68"},
      {0.125, 5, 2, " 0.13"},         {103.5, 4, 0, " 104"},       {-0.004, 6, 2, "  0.00"},
      {0.1 + 0.2, 5, 2, " 0.30"},     {1234.5, 4, 2, "1235"},      {1e20, 21, 2, "100000000000000000000"},
      {12345.678, 4, 2, "****"},
  };
  for (const Case& c : cases) EXPECT_EQ(fixedWidth(c.value, c.width, c.decimals), c.text) << c.value;
  // The blank-for-zero columns decide on the same rounded digits.
  EXPECT_EQ(strCD(0.004, 6, 2), "      ");
  // Rounds up to 0.01, so it is shown, whereas 0.004 above rounds to zero and leaves the column
  // blank.
  EXPECT_EQ(strCD(0.005, 6, 2), "  0.01");
  EXPECT_EQ(strD(-0.005, 6, 2), "  0.01");
  EXPECT_EQ(strD(-0.004, 6, 2), "      ");
  EXPECT_EQ(STRC(0.004, 6, 2), "      ");
}

TEST(ReportColumns, BlankWhereTheColumnStaysEmpty) {
  // strD and STRC split one amount over two columns: strD prints negative amounts and STRC
  // positive ones, both without a sign, and each stays blank for the other's.
  EXPECT_EQ(strD(-12.5, 8, 2), "   12.50");
  EXPECT_EQ(strD(12.5, 8, 2), "        ");
  EXPECT_EQ(STRC(12.5, 8, 2), "   12.50");
  EXPECT_EQ(STRC(-12.5, 8, 2), "        ");
  EXPECT_EQ(STRC(0, 4), "    ");
  // Without further arguments the column is ten wide with no decimals.
  EXPECT_EQ(strCD(0), std::string(10, ' '));
  EXPECT_EQ(strCD(-5), "        -5");
  EXPECT_EQ(strA(0, 6, 2), "      ");
  EXPECT_EQ(strA(3.14159, 6, 2), "  3.14");
  EXPECT_EQ(strQ(0, 5, 2), "     ");
  // A whole quantity drops its decimals, while 4.25 keeps them.
  EXPECT_EQ(strQ(4, 5, 2), "    4");
  EXPECT_EQ(strQ(4.25, 5, 2), " 4.25");
}

TEST(ReportColumns, DashesForZeroInStrAD) {
  struct Case { double value; int width, decimals; const char* d; const char* e; const char* text; };
  // The last flag decides how zero looks: CD sets a dash near the middle, D sets it at the right
  // edge, and neither leaves blanks. Whole numbers lose their decimals unless the first flag is D,
  // so 5 becomes 5.00 only with it.
  const Case cases[] = {
      {0, 7, 2, "", "CD", "   -   "}, {0, 6, 2, "", "CD", "   -  "}, {0, 6, 2, "", "D", "     -"},
      {0, 6, 2, "", "", "      "},    {5, 6, 2, "", "", "     5"},   {5, 6, 2, "D", "", "  5.00"},
      {5.5, 6, 2, "", "", "  5.50"},  {-3, 6, 2, "", "CD", "    -3"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(strAD(c.value, c.width, c.decimals, c.d, c.e), c.text) << c.value << c.e;
  EXPECT_EQ(strAD(0, 4, 0), "    ");  // missing flags count as neither
}

}  // namespace
}  // namespace orv
