#pragma once
// Exact money. An `Amount` is a whole number of paise in 64 bits; a
// `Decimal` is a rate, a percentage or a quantity held exactly as it is
// stored (a whole number of units of 10^-scale). Every product, percentage,
// spread and round-off is reckoned in integers and rounded once, half away
// from zero, as a person reckons on paper: 1.005 -> 1.01, -2.5 -> -3 at the
// rupee, 2875.00 at 18 % for 73 days of 365 -> 103.50.
//
// Rules that are easy to miss:
// - zero against "rounds to zero": an Amount is always whole paise, so
//   isZero() is exact; a figure that only rounds to zero (0.004) never
//   becomes an Amount other than zero, and Decimal::isZero() is exact on its
//   own digits (0.004 as a rate is not zero).
// - the side of an amount: the ledger keeps debit negative and credit
//   positive; cd() is "D" for a negative amount and "C" otherwise, so zero
//   is on the credit side, and magnitude() never is negative.
// - a double is never a source of money: amounts come from a field's
//   decimal text (parse / ofStored) or from a number that was read from one
//   (ofNumber takes the shortest decimal text that reads back as the same
//   double, which is the text the field held).
#include <compare>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// An exact decimal number: units × 10^-scale, scale 0..9.
class Decimal {
 public:
  static constexpr int kMaxScale = 9;

  constexpr Decimal() = default;
  // `units` of 10^-scale; std::invalid_argument for a scale outside 0..9.
  Decimal(std::int64_t units, int scale);
  static Decimal whole(std::int64_t n) { return Decimal(n, 0); }

  // A number's decimal text: blanks around it, an optional sign, digits with
  // an optional point. More than nine decimals are rounded half away from
  // zero to nine. std::nullopt for anything else ("1,5", "1e3", "--5", "").
  static std::optional<Decimal> parse(std::string_view text);
  // A stored field's text; blank or unreadable text reads 0.
  static Decimal ofStored(std::string_view text);
  // A number as its shortest decimal text (the text it was read from).
  // NaN and infinities read 0.
  static Decimal ofNumber(double value);

  std::int64_t units() const { return units_; }
  int scale() const { return scale_; }
  bool isZero() const { return units_ == 0; }
  bool negative() const { return units_ < 0; }
  // Rounded half away from zero to `decimals` (0..9); more decimals than it
  // holds keep it as it is.
  Decimal rounded(int decimals) const;
  // The number for display and for the engine's number values; never summed.
  double toNumber() const;
  // Plain text with exactly the decimals it holds ("12.500", "-0.3").
  std::string text() const;

  Decimal operator-() const { return Decimal(-units_, scale_); }
  Decimal operator+(const Decimal& other) const;
  Decimal operator-(const Decimal& other) const { return *this + -other; }
  // Exact while the product fits nine decimals, else rounded to nine.
  Decimal operator*(const Decimal& other) const;
  // numerator / divisor to `decimals` places (0..9), rounded once;
  // std::invalid_argument for a zero divisor.
  static Decimal quotient(const Decimal& numerator, const Decimal& divisor, int decimals);
  // a × b / divisor, the product held in 128 bits: a value at an average
  // rate (value of the purchases × quantity / quantity purchased).
  static Decimal quotient(const Decimal& a, const Decimal& b, const Decimal& divisor, int decimals);
  // Compared by value: 1.50 == 1.5.
  bool operator==(const Decimal& other) const { return (*this <=> other) == 0; }
  std::strong_ordering operator<=>(const Decimal& other) const;

 private:
  std::int64_t units_ = 0;
  int scale_ = 0;
};

// An amount of money in whole paise.
class Amount {
 public:
  constexpr Amount() = default;
  static constexpr Amount fromPaise(std::int64_t paise) { return Amount(paise); }
  static constexpr Amount rupees(std::int64_t rupees) { return Amount(rupees * 100); }

  // A number's decimal text taken to the paisa (half away from zero past two
  // decimals: "60.905" -> 60.91); std::nullopt for text that is not a number.
  static std::optional<Amount> parse(std::string_view text);
  // A stored field's text (blank padded); blank or unreadable reads 0.
  static Amount ofStored(std::string_view text);
  // A number as its shortest decimal text, taken to the paisa.
  static Amount ofNumber(double value);
  // An exact decimal taken to the paisa.
  static Amount of(const Decimal& value);

  std::int64_t paise() const { return paise_; }
  bool isZero() const { return paise_ == 0; }
  bool negative() const { return paise_ < 0; }
  bool positive() const { return paise_ > 0; }
  // The ledger's side: "D" for a negative (debit) amount, "C" for zero and
  // positive (credit).
  bool debit() const { return paise_ < 0; }
  std::string cd() const { return debit() ? "D" : "C"; }
  Amount magnitude() const { return Amount(paise_ < 0 ? -paise_ : paise_); }
  // |this| on a side: "D" debit (negative), "C" credit (positive); blanks
  // around the side and its case ignored. std::invalid_argument otherwise.
  Amount onSide(std::string_view cd) const;

  // For display and for number values handed to the engine; never summed.
  double toNumber() const { return static_cast<double>(paise_) / 100.0; }
  Decimal toDecimal() const { return Decimal(paise_, 2); }
  // "-1234.50": always two decimals, no grouping; the text a field takes.
  std::string text() const;

  // Rounded to the rupee, half away from zero (102.50 -> 103, -0.50 -> -1).
  Amount roundedToRupee() const;
  // What rounding to the rupee adds: roundedToRupee() - *this.
  Amount roundOff() const { return roundedToRupee() - *this; }
  // Rounded to a multiple of `step` paise (the round-off rules: 100 the rupee,
  // 50 half a rupee, 500 five rupees, 1000 ten), half away from zero.
  // std::invalid_argument for a step < 1.
  Amount roundedTo(std::int64_t stepPaise) const;

  // `rate` percent of this amount (rate of any scale: 18, 12.5, 0.0025).
  Amount percent(const Decimal& rate) const;
  // `rate` percent for `part` of `whole` (interest for days of a year:
  // percentFor(18, 73, 365)); one rounding at the end. std::invalid_argument
  // for whole == 0.
  Amount percentFor(const Decimal& rate, std::int64_t part, std::int64_t whole) const;
  // this × numerator / denominator, one rounding; std::invalid_argument for
  // a zero denominator.
  Amount scaled(std::int64_t numerator, std::int64_t denominator) const;
  // This amount as a percentage of `base`, to `decimals` places (a line's
  // share of the gross); a zero base gives zero.
  Decimal shareOf(const Amount& base, int decimals) const;
  // this × factor / divisor, exactly, once rounded (a value net of a tax
  // included in it: amount × 100 / (100 + rate)). std::invalid_argument for a
  // zero divisor.
  Amount times(const Decimal& factor, const Decimal& divisor) const;

  // numerator / divisor to the paisa, one rounding (quantity × MRP × 100
  // over 100 + rate); std::invalid_argument for a zero divisor.
  static Amount quotient(const Decimal& numerator, const Decimal& divisor);
  // Quantity × rate to the paisa (0.333 × 15.00 = 5.00 after 4.995).
  static Amount product(const Decimal& quantity, const Decimal& rate);

  // This amount spread over `weights` in proportion, each part rounded half
  // away from zero and the last non-zero weight's part taking what the
  // rounding leaves, so the parts sum exactly to this amount. All weights
  // zero (or none): the whole goes to the last part (nothing when empty).
  std::vector<Amount> spread(const std::vector<Amount>& weights) const;

  Amount operator-() const { return Amount(-paise_); }
  Amount operator+(const Amount& o) const { return Amount(paise_ + o.paise_); }
  Amount operator-(const Amount& o) const { return Amount(paise_ - o.paise_); }
  Amount& operator+=(const Amount& o) {
    paise_ += o.paise_;
    return *this;
  }
  Amount& operator-=(const Amount& o) {
    paise_ -= o.paise_;
    return *this;
  }
  Amount operator*(std::int64_t n) const { return Amount(paise_ * n); }
  auto operator<=>(const Amount&) const = default;

 private:
  constexpr explicit Amount(std::int64_t paise) : paise_(paise) {}
  std::int64_t paise_ = 0;
};

// The sum of amounts.
Amount sum(const std::vector<Amount>& amounts);

// "-12.30", for messages and test output.
std::ostream& operator<<(std::ostream& out, const Amount& a);
std::ostream& operator<<(std::ostream& out, const Decimal& d);

}  // namespace orv
