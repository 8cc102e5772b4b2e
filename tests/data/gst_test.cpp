/*
 * Checks the GST helpers: validating a GSTIN, computing its check character, testing strings for
 * letters or digits, and turning month indexes and dates into return periods and financial years.
 * ValidateGstin is held to both layout and check character, CheckGstinPattern to layout alone, and
 * CheckErrorPoint to completing the first fourteen characters with the fifteenth. The case tables
 * are walked with EXPECT checks, so one wrong row does not hide the rows after it.
 */
#include "data/gst.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace orv::data {
namespace {

// Its first 14 characters lead to V as the check character, so the tests can cut it to 14, alter
// it and compare the result with character 15.
constexpr const char* kValid = "27AAPFU0939F1ZV";

struct GstinCase {
  const char* gstin;
  bool valid;
  const char* why;
};

TEST(ValidateGstin, TableOfCases) {
  const GstinCase cases[] = {
      {kValid, true, "a real GSTIN"},
      {"27AAPFU0939F1ZW", false, "last character changed"},
      {"27AAPFU0939F1Z5", false, "last character a digit instead"},
      {"  27AAPFU0939F1ZV ", true, "blanks around are ignored"},
      {"27aapfu0939f1zv", true, "small letters are checked on their merits"},
      {"27AAPFU0939F1zV", true, "14th character z in small letters"},
      {"27aapfu0939f1zw", false, "small letters with a wrong check character"},
      {"", false, "empty"},
      {"27AAPFU0939F1Z", false, "14 characters"},
      {"27AAPFU0939F1ZVX", false, "16 characters"},
      {"27AAPFU0939F1YV", false, "14th character not Z"},
      {"27AAPF10939F1ZV", false, "digit among the PAN letters"},
      {"27AAPFUA939F1ZV", false, "letter among the PAN digits"},
      {"27AAPFU093991ZV", false, "12th character a digit"},
      {"27AAPFU0939F-ZV", false, "13th character outside the check alphabet"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ValidateGstin(c.gstin), c.valid ? "OK:GSTIN" : "Wrong GSTIN")
        << c.why << ": \"" << c.gstin << "\"";
  }
}

TEST(ValidateGstin, StateCodeBounds) {
  // Build GSTINs with a correct check character for each state code so that
  // only the state code decides.
  const struct { const char* state; bool valid; } cases[] = {
      {"00", false}, {"01", true}, {"37", true}, {"38", false}, {"99", false}};
  for (const auto& c : cases) {
    const std::string first14 = std::string(c.state) + "AAPFU0939F1Z";
    // CheckErrorPoint completes a state such as 00 or 38 as well; refusing it is left to the
    // pattern check.
    const std::string gstin = CheckErrorPoint(first14);
    EXPECT_EQ(CheckGstinPattern(gstin), c.valid) << gstin;
    EXPECT_EQ(ValidateGstin(gstin), c.valid ? "OK:GSTIN" : "Wrong GSTIN") << gstin;
  }
}

TEST(ValidateGstin, AnyChangeInTheFirst14ChangesTheCheckCharacter) {
  const std::string valid = kValid;
  const std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (std::size_t pos = 0; pos < 14; ++pos) {
    for (char replacement : alphabet) {
      // The same character would give the same check character and fail the comparison. That
      // leaves 35 replacements at each of 14 positions, 490 in all.
      if (replacement == valid[pos]) continue;
      std::string changed = valid.substr(0, 14);
      changed[pos] = replacement;
      EXPECT_NE(CheckErrorPoint(changed)[14], valid[14])
          << "position " << pos + 1 << " set to " << replacement;
    }
  }
}

TEST(CheckGstinPattern, LayoutOnlyNotTheCheckCharacter) {
  EXPECT_TRUE(CheckGstinPattern("27AAPFU0939F1ZW"));  // wrong check char, right layout
  EXPECT_TRUE(CheckGstinPattern("27aapfu0939f1zv"));
  EXPECT_TRUE(CheckGstinPattern("7AAAPFU0939F1ZV"));  // "7A" reads as 7
  EXPECT_FALSE(CheckGstinPattern("A7AAPFU0939F1ZV"));  // "A7" reads as 0
  EXPECT_FALSE(CheckGstinPattern("27AAPFU0939F1ZV1"));
}

TEST(CheckErrorPoint, UpperCasesAndAppendsTheCheckCharacter) {
  EXPECT_EQ(CheckErrorPoint("27AAPFU0939F1Z"), kValid);
  EXPECT_EQ(CheckErrorPoint("27aapfu0939f1z"), kValid);
  for (const char* first14 : {"00000000000000", "ZZZZZZZZZZZZZZ", "01ABCDE1234F1Z"}) {
    const std::string r = CheckErrorPoint(first14);
    // Ends the test before r[14] is read if the length is not 15.
    ASSERT_EQ(r.size(), 15u);
    EXPECT_TRUE((r[14] >= '0' && r[14] <= '9') || (r[14] >= 'A' && r[14] <= 'Z')) << r;
  }
  EXPECT_THROW(CheckErrorPoint("27AAPFU0939F1"), std::invalid_argument);
}

// The result is inverted: true reports a character outside the class, so an empty string, which
// has none, gives false. A blank among digits counts as wrong.
TEST(CheckAlphaAndNum, TrueMeansAWrongCharacter) {
  EXPECT_FALSE(CheckAlpha("AbZz"));
  EXPECT_TRUE(CheckAlpha("AB1"));
  EXPECT_FALSE(CheckAlpha(""));
  EXPECT_FALSE(CheckNum("0939"));
  EXPECT_TRUE(CheckNum("09 9"));
  EXPECT_FALSE(CheckNum(""));
}

// Month 1 is April, so months 10 to 12 fall in the next calendar year: month 10 of year 1, which
// starts in April 2017, gives 012018. Year 0 starts in April 2000.
TEST(GstPeriod, MonthAndYearIndexes) {
  const struct { int month, year; const char* period; } cases[] = {
      {1, 1, "042017"}, {9, 1, "122017"}, {10, 1, "012018"},
      {12, 3, "032020"}, {1, 0, "042000"}, {12, 0, "032001"}};
  for (const auto& c : cases)
    EXPECT_EQ(GstPeriod(c.month, c.year), c.period) << c.month << "," << c.year;
  EXPECT_THROW(GstPeriod(0, 1), std::invalid_argument);
  EXPECT_THROW(GstPeriod(13, 1), std::invalid_argument);
  EXPECT_THROW(GstPeriod(1, 4), std::invalid_argument);
}

TEST(getWrkYear, FinancialYearOfADate) {
  // The year runs from 1 April to 31 March: 20180331 still belongs to the year begun in 2017, and
  // one day later the next begins.
  const struct { const char* date; const char* year; } cases[] = {
      {"20180331", "01/04/2017,31/03/2018"},
      {"20180401", "01/04/2018,31/03/2019"},
      {"20190101", "01/04/2018,31/03/2019"}};
  for (const auto& c : cases) {
    EXPECT_EQ(getWrkYear(c.date), c.year) << c.date;
    // Two dates of 10 characters and a comma make 21.
    EXPECT_EQ(std::string(getWrkYear(c.date)).size(), 21u);
  }
  EXPECT_THROW(getWrkYear("        "), std::invalid_argument);
}

}  // namespace
}  // namespace orv::data
