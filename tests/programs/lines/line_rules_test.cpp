// The price, rate and amount rules of a line and the small serial rules.
#include "programs/lines/line_rules.h"

#include <gtest/gtest.h>

#include "lib/amount.h"

namespace orv::programs::lines {
namespace {

TEST(LineRules, TaxInclusiveRateAndAmount) {
  struct Case {
    const char* category;
    double strate, cst, inclusive, qty, rate, amount, vat, cstOut;
  } cases[] = {
      // 12.5% VAT: 112.5 inclusive gives 100, three of them 300.00.
      {"T02", 12.5, 0, 112.5, 3, 100, 300, 12.5, 0},
      // tax-free: the inclusive rate itself, both percentages cleared.
      {"F01", 5, 2, 80, 2, 80, 160, 0, 0},
      // a CST category divides out the CST percent, VAT 0.
      {"T09", 12.5, 2, 102, 1, 100, 100, 0, 2},
      // tax paid: the inclusive rate.
      {"P01", 0, 0, 55.5, 2, 55.5, 111, 0, 0},
  };
  for (const Case& k : cases) {
    const TaxPercents p = taxPercentsOf(k.category, k.strate, k.cst);
    EXPECT_DOUBLE_EQ(p.vat, k.vat) << k.category;
    EXPECT_DOUBLE_EQ(p.cst, k.cstOut) << k.category;
    const double rate = rateFromInclusive(k.inclusive, k.category, p, 0);
    EXPECT_NEAR(rate, k.rate, 1e-9) << k.category;
    EXPECT_DOUBLE_EQ(lineAmount(k.qty, rate), k.amount) << k.category;
  }
}

TEST(LineRules, ACstCategoryFollowedByOneWithoutLeavesNoCstOnTheSecond) {
  const TaxPercents first = taxPercentsOf("T09", 12.5, 2);
  EXPECT_DOUBLE_EQ(first.cst, 2);
  const TaxPercents second = taxPercentsOf("T01", 5, 0, false, first);
  EXPECT_DOUBLE_EQ(second.cst, 0);
  EXPECT_DOUBLE_EQ(second.vat, 5);
  EXPECT_NEAR(rateFromInclusive(105, "T01", second, 0), 100, 1e-9);
  // An edited purchase keeps its stored percentages, except on an F category.
  EXPECT_DOUBLE_EQ(taxPercentsOf("T01", 5, 0, true, {0, 14}).vat, 14);
  EXPECT_DOUBLE_EQ(taxPercentsOf("F01", 5, 0, true, {0, 14}).vat, 0);
}

TEST(LineRules, ZeroInclusiveOrZeroPercentKeepsTheRate) {
  EXPECT_DOUBLE_EQ(rateFromInclusive(0, "T01", {0, 5}, 42), 42);
  EXPECT_DOUBLE_EQ(rateFromInclusive(50, "T01", {0, 0}, 42), 42);
}

TEST(LineRules, TheRateOutOfAnInclusiveRateIsExactAtTheRateFieldsDecimals) {
  // inclusive x 100 / (100 + percent), worked by hand, rounded once half away.
  struct Case {
    const char* name;
    double inclusive;
    TaxPercents percents;  // {cst, vat}
    int decimals;
    const char* rate;
  } cases[] = {
      {"a whole quotient", 118, {0, 18}, 5, "100"},
      {"a recurring quotient rounds down", 100, {0, 18}, 5, "84.74576"},     // 84.745762..
      {"a recurring quotient rounds up", 100, {0, 12.5}, 5, "88.88889"},     // 88.888888..
      {"a small rate", 1, {0, 5}, 5, "0.95238"},                              // 0.952380..
      {"the CST percent before VAT", 102, {2, 5}, 5, "100"},
      {"a half past the fifth decimal goes up", 0.0008, {0, 28}, 5, "0.00063"},  // 0.000625
      {"a negative half goes away from zero", -0.0008, {0, 28}, 5, "-0.00063"},
      {"a half at two decimals", 0.16, {0, 28}, 2, "0.13"},                  // 0.125
      {"a large rate keeps its digits", 99999.99999, {0, 28}, 5, "78124.99999"},  // 78124.9999921875
      {"a percent that leaves nothing to divide by keeps the rate", 50, {0, -100}, 5, "42"},
  };
  for (const Case& c : cases) {
    const double rate = rateFromInclusive(c.inclusive, "T01", c.percents, 42, c.decimals);
    EXPECT_EQ(Decimal::ofNumber(rate), *Decimal::parse(c.rate)) << c.name;
  }
  // The screen's rate box holds five decimals: that is the default.
  EXPECT_EQ(Decimal::ofNumber(rateFromInclusive(100, "T01", {0, 18}, 0)), *Decimal::parse("84.74576"));
}

TEST(LineRules, PriceRowInPiecesOfABoxOfTwelve) {
  const PriceShown p = applyPriceRow(true, 100, 90, 95, 12, 1);
  EXPECT_NEAR(p.inclusiveRate, 8.33333, 1e-5);
  EXPECT_NEAR(p.rate, 95.0 / 12, 1e-9);
  // A purchase reads the purchase side; mode 2 multiplies; factor 0 counts as 1.
  EXPECT_DOUBLE_EQ(applyPriceRow(false, 100, 90, 95, 12, 2).inclusiveRate, 1080);
  EXPECT_DOUBLE_EQ(applyPriceRow(true, 100.456, 0, 0, 0, 1).inclusiveRate, 100.46);
}

TEST(LineRules, EtopMarginIsTakenPerUnitWhateverTheQuantity) {
  // talk value 100, margin 3%: rate 97 for one unit and for five.
  const EtopFigures one = etopRate(true, 100, 0, 3, 0);
  EXPECT_DOUBLE_EQ(one.rate, 97);
  EXPECT_DOUBLE_EQ(one.talkValue, 100);
  EXPECT_DOUBLE_EQ(lineAmount(1, one.rate), 97);
  const EtopFigures five = etopRate(true, 100, 0, 3, 0);
  EXPECT_DOUBLE_EQ(lineAmount(5, five.rate), 485);  // not 100*5 - 15 charged five times
  // The margin typed on the line wins over the product's; rounded to the rupee.
  EXPECT_DOUBLE_EQ(etopRate(true, 199, 2.6, 3, 0).rate, 194);
  // Other documents: the purchase margin, not rounded.
  EXPECT_DOUBLE_EQ(etopRate(false, 100, 0, 3, 2.5).rate, 97.5);
  // Worked on the decimal digits: 0.7 less 10 % is 0.63, not 0.6299999999999999.
  // The box is handed the number of the decimal 0.63 itself.
  EXPECT_EQ(etopRate(false, 0.7, 0, 0, 10).rate, 0.63);
}

TEST(LineRules, DiscountAndSchemeAmounts) {
  EXPECT_DOUBLE_EQ(discountAmount(DiscountType::Percent, 5, 10, 1000), 50);
  EXPECT_DOUBLE_EQ(discountAmount(DiscountType::PerPiece, 2, 10, 1000), 20);
  EXPECT_DOUBLE_EQ(discountAmount(DiscountType::Amount, 30, 10, 1000), 30);
  EXPECT_DOUBLE_EQ(discountAmount(DiscountType::Percent, 3, 1, 33.35), 1.0);  // 1.0005 to the paisa
  EXPECT_EQ(discountTypeOf(0), DiscountType::Percent);
  EXPECT_EQ(discountTypeOf(3), DiscountType::PerPiece);
}

TEST(LineRules, AmountsOnTheEdgesOfAHalfPaisa) {
  struct Case {
    const char* name;
    double got, want;
  };
  const Case cases[] = {
      {"0.333 x 15.00 (4.995)", lineAmount(0.333, 15.00), 5.00},
      {"0.009 x 15.00 (0.135)", lineAmount(0.009, 15.00), 0.14},
      {"0.022 x 2.50 (0.055)", lineAmount(0.022, 2.50), 0.06},
      {"0.045 a piece for 15 pieces (0.675)", discountAmount(DiscountType::PerPiece, 0.045, 15, 100), 0.68},
      {"1.005 x 1.00", lineAmount(1.005, 1.00), 1.01},
      {"3 x 0.335 (1.005)", lineAmount(3, 0.335), 1.01},
      {"2.675 x 1 read as typed", lineAmount(1, 2.675), 2.68},
      {"12.5% of 10.04 (1.255)", discountAmount(DiscountType::Percent, 12.5, 1, 10.04), 1.26},
      {"5% of 0.10 (0.005)", discountAmount(DiscountType::Percent, 5, 1, 0.10), 0.01},
      {"0.005 a piece for 3 pieces (0.015)", discountAmount(DiscountType::PerPiece, 0.005, 3, 100), 0.02},
      {"an amount typed with three decimals", discountAmount(DiscountType::Amount, 60.905, 1, 100), 60.91},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.got, c.want) << c.name;
}

TEST(LineRules, SerialRowsExpectedAndStored) {
  EXPECT_EQ(expectedSerialRows(0.5), 0);
  EXPECT_EQ(expectedSerialRows(2.5), 2);
  EXPECT_EQ(expectedSerialRows(-3), 3);
  EXPECT_EQ(expectedSerialRows(2.9999999), 3);
  EXPECT_DOUBLE_EQ(serialRowQuantity("S01", 0), 1);
  EXPECT_DOUBLE_EQ(serialRowQuantity("PCR", 1), -1);
  EXPECT_DOUBLE_EQ(serialRowQuantity("SCR", -2), -2);
  EXPECT_DOUBLE_EQ(serialRowQuantity("P01", 3), 3);
  EXPECT_EQ(serialCountRefusal(1, 2), "TOTAL SERIAL NOS NOT ENTERD, ENTRY INCOMPLETE");
  EXPECT_EQ(serialCountRefusal(3, 2), "EXTRA SERIAL ENTERD, ENTRY INCOMPLETE");
  EXPECT_EQ(serialCountRefusal(2, 2), "");
}

TEST(LineRules, BooksAndTheirSerialsAndStockCheck) {
  struct Case {
    const char* book;
    SerialOffer offer;
    bool stockCheck;
    bool typesNew;
  } cases[] = {
      {"S01", SerialOffer::NotSold, true, false},     {"S05", SerialOffer::NotSold, true, false},
      {"STI", SerialOffer::NotSold, true, false},     {"SRI", SerialOffer::NotSold, false, false},
      {"PCR", SerialOffer::NotSold, false, false},    {"P02", SerialOffer::NotBoughtIn, false, true},
      {"POB", SerialOffer::NotBoughtIn, false, true}, {"PTR", SerialOffer::NotBoughtIn, false, false},
      {"SCR", SerialOffer::SoldOut, false, false}, {"S7X", SerialOffer::None, false, false},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(serialOffer(k.book), k.offer) << k.book;
    EXPECT_EQ(underStockCheck(k.book, false, false), k.stockCheck) << k.book;
    EXPECT_EQ(typesNewSerial(k.book, false, false), k.typesNew) << k.book;
  }
  EXPECT_FALSE(underStockCheck("S01", true, false));
  EXPECT_FALSE(underStockCheck("S01", false, true));
  EXPECT_TRUE(typesNewSerial("S01", true, false));   // ignored on purchase: typed when going out
  EXPECT_FALSE(typesNewSerial("P02", false, true));  // SELEBCHPUR: picked
}

}  // namespace
}  // namespace orv::programs::lines
