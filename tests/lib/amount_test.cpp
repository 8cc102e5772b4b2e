/*
 * Checks the money and decimal arithmetic against figures worked out by hand and against its own
 * exact reader. Amount counts whole paise and rounds halves away from zero; Decimal keeps up to
 * nine decimals, so rates and quantities stay exact until a result becomes an Amount. The tables
 * compare printed text, which fixes both the value and its form. Two loops with fixed seeds add
 * random input: one checks that the parts of a split sum to the whole, the other that the short
 * way of reading an amount agrees with the decimal one.
 */
#include "lib/amount.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <random>
#include <stdexcept>

namespace orv {
namespace {

// The result of parse() is dereferenced unchecked, so A and D are for literals known to read;
// texts that must be refused go through parse() itself.
Amount A(const char* text) { return *Amount::parse(text); }
Decimal D(const char* text) { return *Decimal::parse(text); }

// Figures reckoned by hand, each on an edge where a double lands a paisa off.
TEST(AmountFigures, HandReckonedEdges) {
  // got is computed while the table is being built, so an exception in one row ends the test
  // before any row is compared.
  struct Case {
    const char* name;
    Amount got;
    const char* want;
  };
  // The step given to roundedTo is in paise: 50 is half a rupee, and 12.25 is 24.5 such steps,
  // which goes up to 25, or 12.50. The rows read back from a number need rounding by decimal
  // digits: the double nearest 1.005 lies slightly below it, and rounding its binary value would
  // give 1.00 instead of 1.01.
  const Case cases[] = {
      // 2875 × 18 / 100 = 517.50; × 73 / 365 = 103.50 exactly.
      {"interest 2875.00 at 18% for 73 days", A("2875.00").percentFor(D("18"), 73, 365), "103.50"},
      {"that interest to the rupee", A("2875.00").percentFor(D("18"), 73, 365).roundedToRupee(), "104.00"},
      {"5% of 0.10 (0.005)", A("0.10").percent(D("5")), "0.01"},
      {"12.5% of 0.04 (0.005)", A("0.04").percent(D("12.5")), "0.01"},
      {"12.5% of 10.01 (1.25125)", A("10.01").percent(D("12.5")), "1.25"},
      {"12.5% of 10.04 (1.255)", A("10.04").percent(D("12.5")), "1.26"},
      {"12.5% of 999.99 (124.99875)", A("999.99").percent(D("12.5")), "125.00"},
      {"12.5% of -10.04, half away from zero", A("-10.04").percent(D("12.5")), "-1.26"},
      {"9% of 1150.50 (103.545)", A("1150.50").percent(D("9")), "103.55"},
      {"a four-decimal rate 0.0025% of 2000000.00", A("2000000.00").percent(D("0.0025")), "50.00"},
      {"0.333 x 15.00 (4.995)", Amount::product(D("0.333"), D("15.00")), "5.00"},
      {"0.009 x 15.00 (0.135)", Amount::product(D("0.009"), D("15.00")), "0.14"},
      {"15% of 4.10 (0.615)", A("4.10").percent(D("15")), "0.62"},
      {"714.18 x 75.00% (535.635)", A("714.18").percent(A("75.00").toDecimal()), "535.64"},
      {"1.005 x 1 (1.005)", Amount::product(D("1.005"), D("1")), "1.01"},
      {"-2.5 x 0.01 (-0.025)", Amount::product(D("-2.5"), D("0.01")), "-0.03"},
      {"1.005 as typed", A("1.005"), "1.01"},
      {"60.905 as typed", A("60.905"), "60.91"},
      {"1.005 read back from a number", Amount::ofNumber(1.005), "1.01"},
      {"2.675 read back from a number", Amount::ofNumber(2.675), "2.68"},
      {"84.745 read back from a number", Amount::ofNumber(84.745), "84.75"},
      {"118.00 net of 18% tax in it", A("118.00").times(D("100"), D("118")), "100.00"},
      {"100.00 net of 5% tax in it (95.238)", A("100.00").times(D("100"), D("105")), "95.24"},
      {"3 x 99.99 MRP net of 5% (285.6857)", Amount::quotient(D("3") * D("99.99") * D("100"), D("105")), "285.69"},
      {"a third of 100.00", A("100.00").scaled(1, 3), "33.33"},
      {"two thirds of 0.01 (0.00667)", A("0.01").scaled(2, 3), "0.01"},
      // Round-off of a net: to the rupee, and to the larger steps.
      {"1234.50 to the rupee", A("1234.50").roundedToRupee(), "1235.00"},
      {"1234.49 to the rupee", A("1234.49").roundedToRupee(), "1234.00"},
      {"-0.50 to the rupee", A("-0.50").roundedToRupee(), "-1.00"},
      {"round-off of 1234.50", A("1234.50").roundOff(), "0.50"},
      {"round-off of 1234.49", A("1234.49").roundOff(), "-0.49"},
      {"round-off of -1234.51", A("-1234.51").roundOff(), "-0.49"},
      {"12.25 to half a rupee", A("12.25").roundedTo(50), "12.50"},
      {"12.24 to half a rupee", A("12.24").roundedTo(50), "12.00"},
      {"1245.00 to ten rupees", A("1245.00").roundedTo(1000), "1250.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got.text(), c.want) << c.name;
}

TEST(AmountRules, ZeroAgainstRoundsToZeroAndTheSideOfANegative) {
  // An amount that only rounds to zero is zero, never a negative zero.
  EXPECT_TRUE(A("0.004").isZero());
  EXPECT_TRUE(A("-0.004").isZero());
  // The sign is lost once the amount rounds to zero paise, so the side is credit, as for any zero.
  EXPECT_EQ(A("-0.004").cd(), "C");
  EXPECT_EQ(A("-0.004").text(), "0.00");
  EXPECT_FALSE(A("0.005").isZero());
  // A rate keeps its digits: 0.004 % is not a zero rate.
  EXPECT_FALSE(D("0.004").isZero());
  // Zero is judged by value, whatever the sign or the number of decimals typed.
  EXPECT_TRUE(D("-0.000").isZero());
  // Side: debit negative, zero on the credit side, magnitude never negative.
  struct Case { const char* amount; const char* cd; const char* onSide; const char* magnitude; };
  // Putting an amount on the side that cd() reports gives the same amount back, which the onSide
  // column checks for both signs and for zero.
  const Case cases[] = {{"-5.00", "D", "-5.00", "5.00"}, {"5.00", "C", "5.00", "5.00"},
                        {"0", "C", "0.00", "0.00"}, {"-0.01", "D", "-0.01", "0.01"}};
  for (const auto& c : cases) {
    EXPECT_EQ(A(c.amount).cd(), c.cd) << c.amount;
    EXPECT_EQ(A(c.amount).onSide(c.cd).text(), c.onSide) << c.amount;
    EXPECT_EQ(A(c.amount).magnitude().text(), c.magnitude) << c.amount;
  }
  // The side is read without regard to blanks or case. onSide takes the magnitude and lets the
  // side set the sign, so -5 on C becomes 5.00; a letter other than C or D throws.
  EXPECT_EQ(A("5").onSide(" d ").text(), "-5.00");
  EXPECT_EQ(A("-5").onSide("C").text(), "5.00");
  EXPECT_THROW(A("5").onSide("X"), std::invalid_argument);
}

TEST(AmountText, ReadingAndWriting) {
  struct Case { const char* text; bool reads; const char* amount; };
  // Leading blanks, one sign and a missing digit group on either side of the point are accepted;
  // commas, exponents and trailing letters are not. The last row carries through every digit:
  // 99999999999.999 rounds up to 100000000000.00.
  const Case cases[] = {{"  123.45", true, "123.45"}, {"-0.5", true, "-0.50"}, {"+7", true, "7.00"},
                        {".5", true, "0.50"},         {"5.", true, "5.00"},      {"1,5", false, ""},
                        {"1e3", false, ""},           {"--5", false, ""},         {".", false, ""},
                        {"", false, ""},              {"12a", false, ""},         {"99999999999.999", true, "100000000000.00"}};
  for (const auto& c : cases) {
    auto a = Amount::parse(c.text);
    ASSERT_EQ(a.has_value(), c.reads) << '"' << c.text << '"';
    if (a) { EXPECT_EQ(a->text(), c.amount) << c.text; }
  }
  // Stored fields are read more leniently than typed text: blanks and asterisks, which a DBF
  // numeric field holds when its value does not fit, count as zero instead of failing.
  EXPECT_TRUE(Amount::ofStored("          ").isZero());
  EXPECT_TRUE(Amount::ofStored("  ***").isZero());
  EXPECT_EQ(Amount::ofStored("   -12.30").paise(), -1230);
}

TEST(DecimalValue, ExactDigitsCompareAndRound) {
  // Equality goes by value, so trailing zeros do not make two decimals differ.
  EXPECT_EQ(D("12.50"), D("12.5"));
  EXPECT_LT(D("0.333"), D("0.3331"));
  EXPECT_EQ(D("0.333").text(), "0.333");
  EXPECT_EQ(D("-0.3").text(), "-0.3");
  EXPECT_EQ((D("0.1") + D("0.2")).text(), "0.3");
  EXPECT_EQ((D("1.5") * D("0.333")).text(), "0.4995");
  EXPECT_EQ(D("84.74575").rounded(4).text(), "84.7458");
  EXPECT_EQ(D("-2.5").rounded(0).text(), "-3");
  // The tenth decimal is a 5 and rounds the ninth up from 0 to 1.
  EXPECT_EQ(D("1.0000000005").text(), "1.000000001");  // nine decimals at most, rounded
  EXPECT_EQ(Decimal::ofNumber(0.1).text(), "0.1");
  EXPECT_EQ(Decimal::ofNumber(12.125).text(), "12.125");
  EXPECT_FALSE(Decimal::parse("1.2.3").has_value());
  // The last argument is the number of decimals kept. The form with three decimals before it
  // multiplies the first two and then divides by the third: 100.00 × 2 / 3.
  EXPECT_EQ(Decimal::quotient(D("200.00"), D("3"), 5).text(), "66.66667");
  EXPECT_EQ(Decimal::quotient(D("-1"), D("8"), 2).text(), "-0.13");
  // 100.00 of purchases for 3 units, 2 in stock: 66.66667; no overflow on a
  // large value times a large quantity.
  EXPECT_EQ(Decimal::quotient(D("100.00"), D("2"), D("3"), 5).text(), "66.66667");
  // Taken as whole numbers, the digits 900000000000 and 9000000000 multiply to 8.1e21, beyond the
  // 9.2e18 or so of a 64-bit integer, so the product needs a wider intermediate before the
  // division.
  EXPECT_EQ(Decimal::quotient(D("9000000000.00"), D("90000.00000"), D("100000.00000"), 2).text(), "8100000000.00");
  EXPECT_THROW(Decimal::quotient(D("1"), D("0"), 2), std::invalid_argument);
  // Text with a tenth decimal is rounded, but asking the constructor for ten decimals is refused.
  EXPECT_THROW(Decimal(1, 10), std::invalid_argument);
}

TEST(AmountShares, SpreadPartsSumToTheWhole) {
  struct Case { const char* name; const char* whole; std::vector<const char*> weights; std::vector<const char*> parts; };
  // The parts before the last are rounded on their own and the last one takes what remains. For
  // 100.00 in thirds that is 33.33, 33.33 and 100.00 - 66.66 = 33.34; for 0.01 over two, the first
  // half rounds up to 0.01 and leaves 0.00. With no weight at all, the whole lands on the last
  // part.
  const Case cases[] = {
      {"thirds", "100.00", {"1", "1", "1"}, {"33.33", "33.33", "33.34"}},
      {"a paisa over two", "0.01", {"1", "1"}, {"0.01", "0.00"}},
      {"negative whole", "-10.00", {"3", "3", "3"}, {"-3.33", "-3.33", "-3.34"}},
      {"last weight zero", "10.00", {"1", "2", "0"}, {"3.33", "6.67", "0.00"}},
      {"all weights zero", "5.00", {"0", "0"}, {"0.00", "5.00"}},
      {"by amounts", "60.91", {"1000.00", "250.50", "0.01"}, {"48.71", "12.20", "0.00"}},
  };
  for (const auto& c : cases) {
    std::vector<Amount> w;
    for (auto t : c.weights) w.push_back(A(t));
    const auto parts = A(c.whole).spread(w);
    ASSERT_EQ(parts.size(), c.parts.size()) << c.name;
    for (size_t i = 0; i < parts.size(); ++i) EXPECT_EQ(parts[i].text(), c.parts[i]) << c.name << " part " << i;
    EXPECT_EQ(sum(parts), A(c.whole)) << c.name;
  }
  // With no weights there is nobody to take the amount, and the result is empty, so the sum rule
  // needs at least one weight.
  EXPECT_TRUE(A("5").spread({}).empty());
  // shareOf answers in percent, to the given number of decimals. A zero base yields zero, unlike
  // Decimal::quotient, which throws on a zero divisor.
  EXPECT_EQ(A("33.33").shareOf(A("100.00"), 2), D("33.33"));
  EXPECT_EQ(A("1").shareOf(A("3"), 2), D("33.33"));
  EXPECT_TRUE(A("1").shareOf(Amount(), 2).isZero());

  // Random wholes and weights: the parts always sum exactly.
  std::mt19937_64 rng(26);
  // In paise: wholes up to 100000.00 either way and weights from 0 to 5000.00, so negative wholes
  // and zero weights can both occur.
  std::uniform_int_distribution<std::int64_t> paise(-10'000'000, 10'000'000), weight(0, 500'000);
  for (int round = 0; round < 2000; ++round) {
    const Amount whole = Amount::fromPaise(paise(rng));
    // One to nine weights, in turn; never none, since an empty split could not sum to the whole.
    std::vector<Amount> w(static_cast<size_t>(1 + round % 9));
    for (auto& x : w) x = Amount::fromPaise(weight(rng));
    ASSERT_EQ(sum(whole.spread(w)), whole) << "round " << round;
  }
}

TEST(AmountArithmetic, SumNegateCompare) {
  // Exact in paise; with doubles, 0.10 + 0.20 - 0.30 leaves a tiny remainder that would not equal
  // zero.
  EXPECT_EQ(sum({A("0.10"), A("0.20"), A("-0.30")}), Amount());
  EXPECT_EQ(-A("1.25"), A("-1.25"));
  EXPECT_LT(A("-0.01"), Amount());
  EXPECT_EQ(A("0.10") * 3, A("0.30"));
  Amount running;
  for (int i = 0; i < 1000; ++i) running += A("0.01");
  EXPECT_EQ(running, A("10"));
  // A zero denominator, rounding step or day basis throws instead of producing a figure.
  EXPECT_THROW(A("1").scaled(1, 0), std::invalid_argument);
  EXPECT_THROW(A("1").roundedTo(0), std::invalid_argument);
  EXPECT_THROW(A("1").percentFor(D("18"), 73, 0), std::invalid_argument);
}

// Stored amounts take a short reading path; it must give exactly what the
// exact decimal reader gives, on the usual forms and on the near misses
// that have to leave it (a third decimal, too many digits, a plus sign,
// trailing blanks).
TEST(AmountText, TheShortReadingAgreesWithTheDecimalReader) {
  std::mt19937_64 random(7);
  // part % 100 fills the decimals, so "%03lld" turns 57 into .057, a third decimal that must round
  // to .06, and the last shape appends a 9 for the same purpose. Shapes without a second number
  // ignore the extra argument.
  const char* shapes[] = {"%*lld.%02lld", "%*lld.%01lld", "%*lld", "%*lld.", "%*lld.%03lld", "+%lld.%02lld",
                          "%lld.%02lld  ", "-%lld.%02lld", "%*lld.%02lld9"};
  for (int i = 0; i < 20000; ++i) {
    // The random shift by 0 to 47 bits varies the length, from a single digit up to 14, so that
    // both short and long amounts are tried.
    const long long whole = static_cast<long long>(random() % 100000000000000ull) >> (random() % 48);
    const long long part = static_cast<long long>(random() % 1000);
    const char* shape = shapes[random() % std::size(shapes)];
    char text[64];
    // A shape with %* takes an int width before the value, here 14 for right-aligned text with
    // leading blanks; the other shapes must not be handed that argument.
    if (std::strstr(shape, "%*") != nullptr) std::snprintf(text, sizeof text, shape, 14, whole, part % 100);
    else std::snprintf(text, sizeof text, shape, whole, part % 100);
    const std::optional<Amount> fast = Amount::parse(text);
    const std::optional<Decimal> exact = Decimal::parse(text);
    // Both readers must also refuse the same texts; the paise are compared only when both accept,
    // after the exact decimal has been rounded by Amount::of.
    ASSERT_EQ(fast.has_value(), exact.has_value()) << '"' << text << '"';
    if (fast) { EXPECT_EQ(fast->paise(), Amount::of(*exact).paise()) << '"' << text << '"'; }
  }
}

}  // namespace
}  // namespace orv
