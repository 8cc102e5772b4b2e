#include "lib/number_format.h"

#include <cmath>

#include "engine/number.h"
#include "engine/text.h"

namespace orv {

using engine::roundHalfAway;

namespace {

bool isZeroAt(double value, int decimals) { return roundHalfAway(value, decimals) == 0; }

bool isWholeAt(double value, int decimals) {
  double r = roundHalfAway(value, decimals);
  return r == std::trunc(r);
}

std::string trimmed(const std::string& s) { return std::string(engine::trim(s)); }

}  // namespace

std::string fixedWidth(double value, int width, int decimals) {
  if (width <= 0) return {};
  for (int d = decimals < 0 ? 0 : decimals; d >= 0; --d) {
    if (auto text = engine::formatNumber(value, width, d)) return *text;
  }
  return std::string(static_cast<size_t>(width), '*');
}

std::string strz(double value, int width, int decimals) {
  std::string t = trimmed(fixedWidth(value, width, decimals));
  if (static_cast<int>(t.size()) >= width) return t;
  std::string zeros(static_cast<size_t>(width) - t.size(), '0');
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
  double whole = std::fabs(std::trunc(quantity / packSize));
  double loose = roundHalfAway(std::fmod(std::fabs(quantity), packSize), 0);
  double notation = roundHalfAway(whole + loose / 1000.0, 3);
  return quantity < 0 ? -notation : notation;
}

std::string strD(double value, int width, int decimals) {
  if (roundHalfAway(value, decimals) < 0) return fixedWidth(std::fabs(value), width, decimals);
  return std::string(static_cast<size_t>(std::max(width, 0)), ' ');
}

std::string STRC(double value, int width, int decimals) {
  if (roundHalfAway(value, decimals) > 0) return fixedWidth(value, width, decimals);
  return std::string(static_cast<size_t>(std::max(width, 0)), ' ');
}

std::string strCD(double value, int width, int decimals) {
  if (isZeroAt(value, decimals)) return std::string(static_cast<size_t>(std::max(width, 0)), ' ');
  return fixedWidth(value, width, decimals);
}

std::string strA(double value, int width, int decimals) { return strCD(value, width, decimals); }

std::string strQ(double value, int width, int decimals) {
  if (isZeroAt(value, decimals)) return std::string(static_cast<size_t>(std::max(width, 0)), ' ');
  return fixedWidth(value, width, isWholeAt(value, decimals) ? 0 : decimals);
}

std::string strAD(double value, int width, int decimals, std::string_view d, std::string_view e) {
  size_t w = static_cast<size_t>(std::max(width, 0));
  if (isZeroAt(value, decimals)) {
    if (e == "CD" && w > 0) {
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
