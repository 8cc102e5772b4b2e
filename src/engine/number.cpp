#include "engine/number.h"

#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstring>

#include "engine/text.h"

namespace orv::engine {

double roundHalfAway(double value, int decimals) {
  if (!std::isfinite(value) || value == 0) return value == 0 ? 0.0 : value;
  // Whole numbers (the common case of counts and codes) need no rounding.
  if (decimals >= 0 && std::fabs(value) < 1e15 && std::floor(value) == value) return value;
  // Shortest round-trip text in scientific form: d.ddddde[+-]xx.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
  std::string_view text(buf, res.ptr - buf);
  size_t e = text.find('e');
  std::string digits;
  for (char c : text.substr(0, e))
    if (c != '.') digits += c;
  int exponent = 0;
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
  // value = 0.digits * 10^(exponent+1); keep the digits before 10^-decimals.
  long keep = static_cast<long>(exponent) + 1 + decimals;
  if (keep >= static_cast<long>(digits.size())) return value;
  bool up = keep >= 0 && digits[keep] >= '5';
  if (keep < 0) return 0.0;
  std::string kept = digits.substr(0, keep);
  int shift = exponent + 1;  // decimal point after `shift` digits of `kept`
  if (up) {
    int i = static_cast<int>(kept.size()) - 1;
    while (i >= 0 && kept[i] == '9') kept[i--] = '0';
    if (i < 0) {
      kept.insert(kept.begin(), '1');
      ++shift;
    } else {
      ++kept[i];
    }
  }
  if (kept.empty()) return 0.0;
  std::string number = "0." + kept + "e" + std::to_string(shift);
  double out = 0;
  std::from_chars(number.data(), number.data() + number.size(), out);
  return value < 0 ? -out : out;
}

std::optional<std::string> formatNumber(double value, int width, int decimals) {
  if (!std::isfinite(value) || width <= 0) return std::nullopt;
  double rounded = roundHalfAway(value, decimals < 0 ? 0 : decimals);
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed,
                           decimals < 0 ? 0 : decimals);
  if (res.ec != std::errc()) return std::nullopt;
  std::string text(buf, res.ptr - buf);
  if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  if (static_cast<int>(text.size()) > width) {
    // A number below 1 still fits without its leading zero: "0.5" -> ".5".
    size_t zero = text[0] == '-' ? 1 : 0;
    if (static_cast<int>(text.size()) == width + 1 && text.size() > zero + 1 &&
        text[zero] == '0' && text[zero + 1] == '.')
      text.erase(zero, 1);
    else
      return std::nullopt;
  }
  return std::string(width - text.size(), ' ') + text;
}

DecimalFit formatDecimalText(std::string_view text, int width, int decimals, std::string& out) {
  text = trim(text);
  if (decimals < 0) decimals = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  const size_t point = text.find('.');
  std::string whole(text.substr(0, point));
  std::string fraction(point == std::string_view::npos ? std::string_view() : text.substr(point + 1));
  if (whole.empty() && fraction.empty()) return DecimalFit::NotPlain;
  for (char c : whole + fraction)
    if (c < '0' || c > '9') return DecimalFit::NotPlain;
  // Round on the digits: the first digit past the field's decimals decides.
  const bool up = static_cast<int>(fraction.size()) > decimals && fraction[static_cast<size_t>(decimals)] >= '5';
  fraction.resize(static_cast<size_t>(decimals), '0');
  std::string digits = (whole.empty() ? "0" : whole) + fraction;
  if (up) {
    int i = static_cast<int>(digits.size()) - 1;
    while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
    if (i < 0)
      digits.insert(digits.begin(), '1');
    else
      ++digits[static_cast<size_t>(i)];
  }
  const size_t wholeDigits = digits.size() - static_cast<size_t>(decimals);
  size_t lead = 0;
  while (lead + 1 < wholeDigits && digits[lead] == '0') ++lead;
  std::string t = digits.substr(lead, wholeDigits - lead);
  if (decimals > 0) t += "." + digits.substr(wholeDigits);
  if (negative && t.find_first_not_of("0.") != std::string::npos) t.insert(t.begin(), '-');
  if (static_cast<int>(t.size()) > width) {
    // A number below 1 still fits without its leading zero: "0.5" -> ".5".
    const size_t zero = t[0] == '-' ? 1 : 0;
    if (static_cast<int>(t.size()) == width + 1 && t.size() > zero + 1 && t[zero] == '0' && t[zero + 1] == '.')
      t.erase(zero, 1);
    else
      return DecimalFit::TooWide;
  }
  out = std::string(static_cast<size_t>(width) - t.size(), ' ') + t;
  return DecimalFit::Fits;
}

namespace {

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The common stored form ("   -1234.56": blanks, an optional sign, at most
// 15 digits with at most one point, blanks) read without the general
// reader. Both the digits as a whole number and the power of ten are exact
// doubles (below 2^53), and one IEEE division rounds correctly, so the
// result is the very double the general reader gives. False when the text
// is in any other form; the general reader then decides.
bool readPlainNumber(std::string_view text, double& out) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end && *p == ' ') ++p;
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  std::uint64_t whole = 0;
  int digits = 0, decimals = -1;
  for (; p < end; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - '0';
    if (digit <= 9) {
      whole = whole * 10 + digit;
      ++digits;
      if (decimals >= 0) ++decimals;
    } else if (*p == '.' && decimals < 0) {
      decimals = 0;
    } else {
      break;
    }
  }
  while (p < end && (*p == ' ' || *p == '\0')) ++p;
  if (p != end || digits == 0 || digits > 15) return false;
  double value = static_cast<double>(whole);
  if (decimals > 0) value /= kPowersOfTen[decimals];
  out = value == 0 ? 0.0 : negative ? -value : value;
  return true;
}

}  // namespace

std::optional<double> readNumber(std::string_view text) {
  double plain;
  if (readPlainNumber(text, plain)) return plain;
  text = trim(text);
  if (text.empty()) return 0.0;
  // The grammar is checked by hand: from_chars alone takes "nan", "inf" and
  // stops early on "12a.x" without saying the rest was left.
  size_t i = 0;
  const size_t n = text.size();
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  size_t digits = 0;
  while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exponentDigits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++exponentDigits;
    if (exponentDigits == 0) return std::nullopt;
  }
  if (i != n) return std::nullopt;
  // from_chars takes no sign of ours and wants a digit before the point;
  // no allocation, since every number field read passes here.
  std::string_view body = text.substr(text[0] == '+' || text[0] == '-' ? 1 : 0);
  double out = 0;
  std::from_chars_result res{};
  char buf[80];
  if (body[0] == '.' && body.size() < sizeof buf) {
    buf[0] = '0';
    std::memcpy(buf + 1, body.data(), body.size());
    res = std::from_chars(buf, buf + body.size() + 1, out);
  } else if (body[0] == '.') {
    std::string plain = "0" + std::string(body);
    res = std::from_chars(plain.data(), plain.data() + plain.size(), out);
  } else {
    res = std::from_chars(body.data(), body.data() + body.size(), out);
  }
  if (res.ec != std::errc() || !std::isfinite(out)) return std::nullopt;
  if (out == 0) return 0.0;
  return negative ? -out : out;
}

double parseNumber(std::string_view text) { return readNumber(text).value_or(0.0); }

}  // namespace orv::engine
