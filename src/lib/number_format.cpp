/*
 * Turns numbers into fixed-width text for keys, logs and report columns, and quantities into pack
 * notation. The text forms first write the value as its shortest decimal text and round on those
 * digits, so the binary form of a number does not tip a half the wrong way. fixedWidth makes the
 * field, and the other text forms trim, zero-fill or blank it. Report columns test sign, zero and
 * wholeness after rounding, so that the choice agrees with the digits at the asked decimals.
 */
#include "lib/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/number.h"
#include "engine/text.h"
#include "lib/amount.h"

namespace orv {

namespace {

// The shortest fixed text that reads back as `value`: the decimal text the
// number was read from. Every rounding below works on these digits.
std::string plainText(double value) {
  // Fixed notation of a double stays under 330 characters, even for the largest and the tiniest
  // values.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (res.ec != std::errc()) return "0";
  return std::string(buf, res.ptr);
}

// `value` rounded half away from zero to `decimals` on its decimal digits,
// as plain text ("-12.50"); a rounded zero has no sign.
std::string roundedText(double value, int decimals) {
  std::string out;
  // Infinity and NaN count as zero here, so the blank-for-zero columns leave them blank, while
  // fixedWidth fills its field with asterisks.
  if (!std::isfinite(value)) return "0";
  const std::string text = plainText(value);
  // The width leaves room for the added decimals, the point and a carry, as when 999.5 becomes
  // 1000, so rounding does not fail for want of space.
  if (engine::formatDecimalText(text, static_cast<int>(text.size()) + std::max(decimals, 0) + 3, decimals, out) !=
      engine::DecimalFit::Fits)
    return "0";
  return std::string(engine::trim(out));
}

bool isZeroAt(double value, int decimals) {
  // Zero means nothing but zeros after rounding: 0.004 is zero at two decimals but not at three.
  return roundedText(value, decimals).find_first_not_of("-0.") == std::string::npos;
}

bool isNegativeAt(double value, int decimals) { return roundedText(value, decimals)[0] == '-'; }

bool isPositiveAt(double value, int decimals) { return !isZeroAt(value, decimals) && !isNegativeAt(value, decimals); }

// Also judged after rounding: at two decimals 2.999 is whole, 2.99 is not.
bool isWholeAt(double value, int decimals) {
  const std::string t = roundedText(value, decimals);
  const size_t point = t.find('.');
  return point == std::string::npos || t.find_first_not_of('0', point + 1) == std::string::npos;
}

std::string trimmed(const std::string& s) { return std::string(engine::trim(s)); }

}  // namespace

std::string fixedWidth(double value, int width, int decimals) {
  if (width <= 0) return {};
  if (std::isfinite(value)) {
    const std::string text = plainText(value);
    std::string out;
    // Each pass rounds the full text anew, not the last result: 12.345 in width 4 fails as 12.35
    // and then gives 12.3, where rounding twice would give 12.4.
    for (int d = decimals < 0 ? 0 : decimals; d >= 0; --d) {
      if (engine::formatDecimalText(text, width, d, out) == engine::DecimalFit::Fits) return out;
    }
  }
  return std::string(static_cast<size_t>(width), '*');
}

std::string strz(double value, int width, int decimals) {
  std::string t = trimmed(fixedWidth(value, width, decimals));
  // A full field, asterisks included, is returned as it is. A width of zero or less also ends
  // here, before the subtraction below could wrap.
  if (static_cast<int>(t.size()) >= width) return t;
  std::string zeros(static_cast<size_t>(width) - t.size(), '0');
  // strz(-7, 4) gives "-007": the sign takes one of the places.
  if (!t.empty() && t[0] == '-') return "-" + zeros + t.substr(1);
  return zeros + t;
}

std::string TN(double value, int width, int decimals) {
  return trimmed(fixedWidth(value, width, decimals));
}

std::string tin(double value) { return trimmed(fixedWidth(value, 10, 0)); }

double strp(double quantity, double packSize) {
  if (packSize == 0) packSize = 1;
  if (packSize == 1) return quantity;
  // Whole packs and the loose remainder reckoned on the exact decimals of
  // the quantity and the pack size.
  const Decimal q = Decimal::ofNumber(std::fabs(quantity));
  const Decimal p = Decimal::ofNumber(std::fabs(packSize));
  // Guards the division below when the pack size comes out as zero in decimal form.
  if (p.isZero()) return quantity;
  const int scale = std::max(q.scale(), p.scale());
  // Brings both numbers to the same scale as whole units, so that division and remainder are
  // exact. For 27.4 in packs of 12 they are 274 and 120: 2 packs and 34 units, that is 3.4 loose,
  // rounded to 3.
  auto at = [scale](const Decimal& d) {
    __int128 u = d.units();
    for (int i = d.scale(); i < scale; ++i) u *= 10;
    return u;
  };
  const __int128 qu = at(q), pu = at(p);
  const __int128 whole = qu / pu;
  const Decimal loose = Decimal(static_cast<std::int64_t>(qu % pu), scale).rounded(0);
  // 2 packs and 3 loose make 2003 thousandths, read as 2.003. The sign was set aside at the start
  // and returns last, so -27 gives -2.003.
  const Decimal notation(static_cast<std::int64_t>(whole * 1000 + loose.units()), 3);
  return quantity < 0 ? -notation.toNumber() : notation.toNumber();
}

std::string strD(double value, int width, int decimals) {
  if (isNegativeAt(value, decimals)) return fixedWidth(std::fabs(value), width, decimals);
  return std::string(static_cast<size_t>(std::max(width, 0)), ' ');
}

std::string STRC(double value, int width, int decimals) {
  if (isPositiveAt(value, decimals)) return fixedWidth(value, width, decimals);
  return std::string(static_cast<size_t>(std::max(width, 0)), ' ');
}

std::string strCD(double value, int width, int decimals) {
  if (isZeroAt(value, decimals)) return std::string(static_cast<size_t>(std::max(width, 0)), ' ');
  return fixedWidth(value, width, decimals);
}

std::string strA(double value, int width, int decimals) { return strCD(value, width, decimals); }

std::string strQ(double value, int width, int decimals) {
  if (isZeroAt(value, decimals)) return std::string(static_cast<size_t>(std::max(width, 0)), ' ');
  // A value that rounds to a whole one loses its decimals too: 2.999 at two decimals prints as 3.
  return fixedWidth(value, width, isWholeAt(value, decimals) ? 0 : decimals);
}

std::string strAD(double value, int width, int decimals, std::string_view d, std::string_view e) {
  size_t w = static_cast<size_t>(std::max(width, 0));
  if (isZeroAt(value, decimals)) {
    if (e == "CD" && w > 0) {
      // Width 7 puts three blanks on each side of the dash; width 10 puts five before it and four
      // after.
      size_t left = w / 2;
      return std::string(left, ' ') + "-" + std::string(w - left - 1, ' ');
    }
    if (e == "D" && w > 0) return std::string(w - 1, ' ') + "-";
    return std::string(w, ' ');
  }
  if (d == "D" || !isWholeAt(value, decimals)) return fixedWidth(value, width, decimals);
  return fixedWidth(value, width, 0);
}

}  // namespace orv
