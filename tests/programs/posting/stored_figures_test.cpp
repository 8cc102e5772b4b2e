// The in-line readers of stored number fields give the figures the general
// readers give: the plain form is read in line, every other text is left to
// the general reader.
#include "programs/posting/stored_figures.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "programs/accounts/money.h"

namespace orv::programs::posting {
namespace {

struct StoredCase {
  const char* name;
  const char* stored;
  std::optional<std::int64_t> plain;  // what plainPaise reads; nothing: left to the general reader
};

const std::vector<StoredCase> kStoredCases = {
    {"right aligned with two decimals", "     -1234.50", -123450},
    {"one decimal", "        12.5", 1250},
    {"paise only", "       0.05", 5},
    {"negative under a rupee", "   -0.50", -50},
    {"whole rupees", "     1000", 100000},
    {"a point without decimals", "   7.", 700},
    {"sixteen digits", "99999999999999.99", 9999999999999999},
    {"blank", "          ", std::nullopt},
    {"empty", "", std::nullopt},
    {"exponent form another program wrote", "   1.5E+02", std::nullopt},
    {"three decimals, rounded by the general reader", "  12.345", std::nullopt},
    {"a plus sign", "   +7", std::nullopt},
    {"blank after the sign", "  - 5", std::nullopt},
    {"trailing blank", " 12.50 ", std::nullopt},
    {"a comma", "  1,5", std::nullopt},
    {"letters", "  12a", std::nullopt},
    {"seventeen digits", "12345678901234567", std::nullopt},
};

TEST(StoredFigures, PlainTextIsReadInLineAndEveryFigureIsTheGeneralReadersOne) {
  for (const StoredCase& c : kStoredCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plainPaise(c.stored), c.plain);
    // Where the in-line read answers, the general readers agree with it.
    if (c.plain) {
      EXPECT_EQ(Amount::ofStored(c.stored).paise(), *c.plain);
      EXPECT_EQ(accounts::paiseOf(c.stored).paise(), *c.plain);
    }
    EXPECT_EQ(storedAmount(c.stored), Amount::ofStored(c.stored));
  }
}

TEST(StoredFigures, WholeNumbersOfPlainDigitsOnly) {
  const struct {
    const char* name;
    const char* stored;
    std::optional<std::int64_t> whole;
  } cases[] = {
      {"right aligned", "     42", 42},
      {"negative", "  -7", -7},
      {"zero", "0", 0},
      {"eighteen digits", "123456789012345678", 123456789012345678},
      {"nineteen digits", "1234567890123456789", std::nullopt},
      {"decimals", "  4.0", std::nullopt},
      {"blank", "     ", std::nullopt},
      {"trailing blank", "42 ", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(plainWhole(c.stored), c.whole) << c.name;
}

}  // namespace
}  // namespace orv::programs::posting
