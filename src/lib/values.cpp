/*
 * Turns numbers into the fixed-width codes and stock figures kept in the data, and back. A
 * ZeroCode is checked in its constructor, which parse also goes through, so a code that exists
 * fits its width. StockNotation's toMinor and fromMinor are the two directions between a figure
 * and a count of minor units.
 */
#include "lib/values.h"

#include <cmath>
#include <stdexcept>

#include "engine/number.h"
#include "engine/text.h"
#include "lib/number_format.h"

namespace orv {

using engine::roundHalfAway;

ZeroCode::ZeroCode(long number, int width) : number_(number), width_(width) {
  double limit = std::pow(10.0, width);
  if (width < 1 || number < 0 || static_cast<double>(number) >= limit)
    throw std::out_of_range("code " + std::to_string(number) + " does not fit " +
                            std::to_string(width) + " digits: the code space is full");
}

ZeroCode ZeroCode::parse(std::string_view text, int width) {
  std::string_view t = engine::trim(text);
  if (t.empty() || t.find_first_not_of("0123456789") != std::string_view::npos)
    throw std::invalid_argument("not a numeric code: \"" + std::string(text) + "\"");
  if (static_cast<int>(t.size()) > width)
    throw std::out_of_range("code \"" + std::string(t) + "\" is wider than " +
                            std::to_string(width) + " digits");
  return ZeroCode(std::stol(std::string(t)), width);
}

std::string ZeroCode::text() const { return strz(static_cast<double>(number_), width_); }

double StockNotation::scale() const { return std::pow(10.0, decimals); }

// With F = 12 and 2 decimals, 5.07 becomes 5 × 12 + 0.07 × 100 = 67; since trunc cuts toward zero,
// -0.08 becomes -8.
double StockNotation::toMinor(double figure) const {
  if (plain) return figure;
  double whole = std::trunc(figure);
  return whole * minorPerBase + (figure - whole) * scale();
}

double StockNotation::fromMinor(double minor) const {
  double sign = minor < 0 ? -1 : 1;
  double b = roundHalfAway(std::fabs(minor), 5);
  if (plain) return sign * b;
  double f = minorPerBase == 0 ? 1 : minorPerBase;
  // 67 pieces at F = 12 give 5 whole and 7 / 100, so 5.07.
  double figure = std::trunc(b / f) + std::fmod(b, f) / scale();
  return sign * roundHalfAway(figure, decimals + 5);
}

}  // namespace orv
