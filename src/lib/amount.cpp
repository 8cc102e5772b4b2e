/*
 * Exact decimal arithmetic for money and rates, without binary fractions. Decimal holds a 64-bit
 * integer and a scale of 0 to 9; Amount holds whole paise, with debits negative and credits
 * positive. Calculations widen to 128 bits, multiply first, round once in divRound() and return
 * through narrow(), which throws when the result does not fit 64 bits. Text goes through
 * readDecimal() or the quicker readPlainPaise(), and doubles are first turned into their shortest
 * decimal text.
 */
#include "lib/amount.h"

#include <charconv>
#include <cmath>
#include <ostream>
#include <stdexcept>

namespace orv {

namespace {

using Wide = __int128;

Wide pow10(int n) {
  Wide p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// num / den rounded half away from zero; den != 0.
Wide divRound(Wide num, Wide den) {
  // The sign is moved to the numerator, so only the numerator decides the sign of the result.
  if (den < 0) {
    num = -num;
    den = -den;
  }
  const bool neg = num < 0;
  const Wide a = neg ? -num : num;
  Wide q = a / den;
  // Works on magnitudes, which makes halves go away from zero on both sides: -7 / 2 has quotient 3
  // and remainder 1, 1 * 2 >= 2 raises it to 4, and the result is -4.
  if ((a % den) * 2 >= den) ++q;
  return neg ? -q : q;
}

// The gate back to 64 bits: throws overflow_error, with `what` naming the kind of figure, instead
// of wrapping.
std::int64_t narrow(Wide v, const char* what) {
  if (v > INT64_MAX || v < INT64_MIN) throw std::overflow_error(std::string(what) + " too large");
  return static_cast<std::int64_t>(v);
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Reads "[-+]digits[.digits]" (blanks around) as units of 10^-scale, the
// scale being the digits after the point (at most `maxScale`, rounded half
// away from zero past it).
std::optional<std::pair<Wide, int>> readDecimal(std::string_view t, int maxScale) {
  while (!t.empty() && blank(t.front())) t.remove_prefix(1);
  while (!t.empty() && blank(t.back())) t.remove_suffix(1);
  bool neg = false;
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
    neg = t.front() == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return std::nullopt;
  Wide units = 0;
  int scale = 0, digits = 0;
  bool point = false, roundUp = false, past = false;
  for (char c : t) {
    if (c == '.') {
      if (point) return std::nullopt;
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    ++digits;
    // Digits past the scale are still checked to be digits but no longer added. With `maxScale` 2,
    // "1.005" stops at 100 units and the 5 makes it 101; "2.0049" stays at 200, since the 4
    // decides.
    if (point && scale == maxScale) {
      if (!past) roundUp = c >= '5';  // the first digit past decides
      past = true;
      continue;
    }
    units = units * 10 + (c - '0');
    // Caps the running value well inside 128 bits, so neither the next step nor a caller's scaling
    // by 100 can overflow. Callers check the 64-bit range themselves.
    if (units > Wide(INT64_MAX) * 1000) return std::nullopt;
    if (point) ++scale;
  }
  // Rejects a lone point, which passes the loop without any digit.
  if (digits == 0) return std::nullopt;
  // Done on the magnitude before the sign is applied, so negatives round away from zero too.
  if (roundUp) ++units;
  return std::make_pair(neg ? -units : units, scale);
}

// to_chars gives the fewest digits that read back as the same double, so 0.1 becomes "0.1" and not
// its long binary expansion. Infinities, NaN and values whose text exceeds the buffer become "0".
std::string shortestText(double v) {
  if (!std::isfinite(v)) return "0";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (r.ec != std::errc()) return "0";
  return std::string(buf, r.ptr);
}

std::string unitsText(Wide units, int scale) {
  const bool neg = units < 0;
  Wide a = neg ? -units : units;
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(a % 10)));
    a /= 10;
  } while (a > 0);
  while (static_cast<int>(digits.size()) <= scale) digits.insert(digits.begin(), '0');
  // The digits were padded to at least scale + 1, so there is one before the point: 5 units at
  // scale 2 become "005" and then "0.05".
  if (scale > 0) digits.insert(digits.end() - scale, '.');
  return neg ? "-" + digits : digits;
}

}  // namespace

// ---- Decimal

Decimal::Decimal(std::int64_t units, int scale) : units_(units), scale_(scale) {
  if (scale < 0 || scale > kMaxScale) throw std::invalid_argument("decimal scale must be 0..9");
}

// The scale follows the text: "1.50" gives 150 units at scale 2. Unreadable text or a value
// outside 64 bits gives nullopt.
std::optional<Decimal> Decimal::parse(std::string_view text) {
  auto r = readDecimal(text, kMaxScale);
  if (!r || r->first > INT64_MAX || r->first < INT64_MIN) return std::nullopt;
  return Decimal(static_cast<std::int64_t>(r->first), r->second);
}

// The lenient reading for stored fields: blank text is zero, and so is text that parse() rejects.
// Callers that must notice bad input need parse().
Decimal Decimal::ofStored(std::string_view text) {
  std::string_view t = text;
  while (!t.empty() && blank(t.front())) t.remove_prefix(1);
  if (t.empty()) return Decimal();
  return parse(text).value_or(Decimal());
}

Decimal Decimal::ofNumber(double value) { return ofStored(shortestText(value)); }

Decimal Decimal::rounded(int decimals) const {
  if (decimals >= scale_) return *this;
  if (decimals < 0) decimals = 0;
  return Decimal(narrow(divRound(units_, pow10(scale_ - decimals)), "decimal"), decimals);
}

double Decimal::toNumber() const {
  double out = 0;
  const std::string t = text();
  std::from_chars(t.data(), t.data() + t.size(), out);
  return out;
}

std::string Decimal::text() const { return unitsText(units_, scale_); }

Decimal Decimal::operator+(const Decimal& o) const {
  // Both sides are brought to the larger scale, so no digit is lost: 1.5 + 0.25 becomes 150 + 25 =
  // 175 at scale 2.
  const int s = std::max(scale_, o.scale_);
  const Wide a = Wide(units_) * pow10(s - scale_);
  const Wide b = Wide(o.units_) * pow10(s - o.scale_);
  return Decimal(narrow(a + b, "decimal"), s);
}

Decimal Decimal::operator*(const Decimal& o) const {
  Wide p = Wide(units_) * o.units_;
  int s = scale_ + o.scale_;
  // Scales add up in a product; past 9 decimals the product is rounded back to 9.
  if (s > kMaxScale) {
    p = divRound(p, pow10(s - kMaxScale));
    s = kMaxScale;
  }
  return Decimal(narrow(p, "decimal"), s);
}

Decimal Decimal::quotient(const Decimal& n, const Decimal& d, int decimals) {
  if (d.isZero()) throw std::invalid_argument("decimal divided by zero");
  if (decimals < 0 || decimals > kMaxScale) throw std::invalid_argument("decimal scale must be 0..9");
  // (n / 10^ns) / (d / 10^ds) × 10^decimals
  const Wide num = Wide(n.units_) * pow10(d.scale_ + decimals);
  // Each scale is multiplied into the opposite side, which leaves one integer division: 1.5 / 0.5
  // to one decimal is 15 * 100 over 5 * 10, giving 30, that is 3.0.
  const Wide den = Wide(d.units_) * pow10(n.scale_);
  return Decimal(narrow(divRound(num, den), "decimal"), decimals);
}

Decimal Decimal::quotient(const Decimal& a, const Decimal& b, const Decimal& d, int decimals) {
  if (d.isZero()) throw std::invalid_argument("decimal divided by zero");
  if (decimals < 0 || decimals > kMaxScale) throw std::invalid_argument("decimal scale must be 0..9");
  // Computes a * b / d with the product kept whole, so only the final division rounds.
  const Wide num = Wide(a.units_) * b.units_ * pow10(d.scale_ + decimals);
  const Wide den = Wide(d.units_) * pow10(a.scale_ + b.scale_);
  return Decimal(narrow(divRound(num, den), "decimal"), decimals);
}

// Compares values, not representations: 1.5 and 1.50 are equal here.
std::strong_ordering Decimal::operator<=>(const Decimal& o) const {
  const int s = std::max(scale_, o.scale_);
  const Wide a = Wide(units_) * pow10(s - scale_);
  const Wide b = Wide(o.units_) * pow10(s - o.scale_);
  return a < b ? std::strong_ordering::less : a > b ? std::strong_ordering::greater : std::strong_ordering::equal;
}

// ---- Amount

namespace {

// The form stored amounts nearly always take, read without wide arithmetic:
// leading blanks, an optional minus, at most 16 digits and a point with at
// most two decimals, nothing after. Any other text goes to readDecimal,
// which gives the same figure for this form.
bool readPlainPaise(std::string_view t, std::int64_t& out) {
  std::size_t i = 0;
  const std::size_t n = t.size();
  while (i < n && t[i] == ' ') ++i;
  const bool neg = i < n && t[i] == '-';
  if (neg) ++i;
  std::int64_t v = 0;
  int digits = 0, decimals = 0;
  for (; i < n && t[i] >= '0' && t[i] <= '9'; ++i) {
    // Sixteen digits and two decimals make at most 18 digits, which fit 64 bits. False means only
    // that the text is not in the plain form.
    if (++digits > 16) return false;
    v = v * 10 + (t[i] - '0');
  }
  if (i < n && t[i] == '.')
    for (++i; i < n && t[i] >= '0' && t[i] <= '9'; ++i) {
      if (++decimals > 2) return false;
      v = v * 10 + (t[i] - '0');
    }
  if (i != n || digits + decimals == 0) return false;
  // Fills up to paise: "12.5" has read 125 with one decimal and becomes 1250.
  for (; decimals < 2; ++decimals) v *= 10;
  out = neg ? -v : v;
  return true;
}

}  // namespace

std::optional<Amount> Amount::parse(std::string_view text) {
  if (std::int64_t paise; readPlainPaise(text, paise)) return Amount(paise);
  auto r = readDecimal(text, 2);
  if (!r) return std::nullopt;
  // Text with fewer than two decimals still has to be raised to paise, and the range check follows
  // that step.
  const Wide p = r->first * pow10(2 - r->second);
  if (p > INT64_MAX || p < INT64_MIN) return std::nullopt;
  return Amount(static_cast<std::int64_t>(p));
}

Amount Amount::ofStored(std::string_view text) {
  std::string_view t = text;
  while (!t.empty() && blank(t.front())) t.remove_prefix(1);
  if (t.empty()) return Amount();
  return parse(text).value_or(Amount());
}

Amount Amount::ofNumber(double value) { return ofStored(shortestText(value)); }

Amount Amount::of(const Decimal& value) {
  const Decimal r = value.rounded(2);
  // rounded() may leave fewer than two decimals, so the rest is scaled up: 7.5 is 75 at scale 1
  // and becomes 750 paise.
  return Amount(narrow(Wide(r.units()) * pow10(2 - r.scale()), "amount"));
}

// The side alone sets the sign and the amount's own sign is ignored: "D" gives a negative amount,
// "C" a positive one. A blank or other side throws.
Amount Amount::onSide(std::string_view cd) const {
  std::string_view t = cd;
  while (!t.empty() && blank(t.front())) t.remove_prefix(1);
  while (!t.empty() && blank(t.back())) t.remove_suffix(1);
  if (t == "D" || t == "d") return -magnitude();
  if (t == "C" || t == "c") return magnitude();
  throw std::invalid_argument("amount side must be \"D\" or \"C\", not \"" + std::string(cd) + "\"");
}

std::string Amount::text() const { return unitsText(paise_, 2); }

Amount Amount::roundedTo(std::int64_t step) const {
  if (step < 1) throw std::invalid_argument("round-off step must be at least one paisa");
  // Counts whole steps, rounded, and multiplies back: 1250 paise in steps of 500 is 2.5 steps, so
  // 3, giving 1500.
  return Amount(narrow(divRound(paise_, step) * step, "amount"));
}

Amount Amount::roundedToRupee() const { return roundedTo(100); }

Amount Amount::percent(const Decimal& rate) const {
  // 1000.00 at 12.5 percent is 100000 * 125 over 10 * 100, that is 12500 paise or 125.00.
  return Amount(narrow(divRound(Wide(paise_) * rate.units(), pow10(rate.scale()) * 100), "amount"));
}

Amount Amount::percentFor(const Decimal& rate, std::int64_t part, std::int64_t whole) const {
  if (whole == 0) throw std::invalid_argument("percentage over a zero period");
  const Wide num = Wide(paise_) * rate.units() * part;
  // Rate and period share are applied in one division, so no rounded yearly figure comes in
  // between. 1000.00 at 12 percent for 73 of 365 is 87600000 / 36500 = 2400 paise.
  return Amount(narrow(divRound(num, pow10(rate.scale()) * 100 * whole), "amount"));
}

Amount Amount::scaled(std::int64_t numerator, std::int64_t denominator) const {
  if (denominator == 0) throw std::invalid_argument("amount scaled by a zero denominator");
  return Amount(narrow(divRound(Wide(paise_) * numerator, denominator), "amount"));
}

Decimal Amount::shareOf(const Amount& base, int decimals) const {
  // A zero base gives a zero share, where the other divisions here throw.
  if (base.paise_ == 0) return Decimal(0, decimals);
  // paise / base × 100, to `decimals` places.
  const Wide num = Wide(paise_) * 100 * pow10(decimals);
  return Decimal(narrow(divRound(num, base.paise_), "share"), decimals);
}

Amount Amount::times(const Decimal& factor, const Decimal& divisor) const {
  if (divisor.isZero()) throw std::invalid_argument("amount divided by zero");
  // paise × (f / 10^fs) / (d / 10^ds)
  const Wide num = Wide(paise_) * factor.units() * pow10(divisor.scale());
  const Wide den = Wide(divisor.units()) * pow10(factor.scale());
  return Amount(narrow(divRound(num, den), "amount"));
}

Amount Amount::quotient(const Decimal& numerator, const Decimal& divisor) {
  if (divisor.isZero()) throw std::invalid_argument("amount divided by zero");
  // (n / 10^ns) / (d / 10^ds) × 100 paise
  const Wide num = Wide(numerator.units()) * 100 * pow10(divisor.scale());
  const Wide den = Wide(divisor.units()) * pow10(numerator.scale());
  return Amount(narrow(divRound(num, den), "amount"));
}

Amount Amount::product(const Decimal& quantity, const Decimal& rate) {
  const Wide num = Wide(quantity.units()) * rate.units() * 100;
  // A quantity of 2.5 at 10.10 is 25 * 1010 * 100 over 1000, giving 2525 paise.
  return Amount(narrow(divRound(num, pow10(quantity.scale() + rate.scale())), "amount"));
}

std::vector<Amount> Amount::spread(const std::vector<Amount>& weights) const {
  std::vector<Amount> parts(weights.size());
  if (weights.empty()) return parts;
  Wide total = 0;
  size_t last = weights.size() - 1;
  bool any = false;
  for (size_t i = 0; i < weights.size(); ++i) {
    total += weights[i].paise_;
    if (weights[i].paise_ != 0) {
      // The last non-zero weight is the one that takes the remainder, so a zero weight after it
      // gets no stray paisa.
      last = i;
      any = true;
    }
  }
  // Weights that are all zero or cancel out give no proportion, so the whole amount goes to one
  // part: the last with a non-zero weight, or the last of all.
  if (!any || total == 0) {
    parts[last] = *this;
    return parts;
  }
  Amount given;
  for (size_t i = 0; i < weights.size(); ++i) {
    if (i == last) continue;
    parts[i] = Amount(narrow(divRound(Wide(paise_) * weights[i].paise_, total), "amount"));
    given += parts[i];
  }
  // Taken as a difference and not computed from its weight, so the rounding errors of the other
  // parts end up here.
  parts[last] = *this - given;
  return parts;
}

std::ostream& operator<<(std::ostream& out, const Amount& a) { return out << a.text(); }
std::ostream& operator<<(std::ostream& out, const Decimal& d) { return out << d.text(); }

Amount sum(const std::vector<Amount>& amounts) {
  Amount s;
  for (const Amount& a : amounts) s += a;
  return s;
}

}  // namespace orv
