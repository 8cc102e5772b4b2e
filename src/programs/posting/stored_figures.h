#pragma once
// Number fields read straight from their stored bytes, for the scans that
// read hundreds of thousands of rows: the plain right-aligned form the
// tables hold ("   -1234.50", blanks for nothing) is read in line, any
// other text as Amount::ofStored reads it, so the figures are the same.
#include <cstdint>
#include <optional>
#include <string_view>

#include "lib/amount.h"

namespace orv::programs::posting {

// The whole paise of a plain stored number (blanks, an optional minus, at
// most 16 digits, at most two decimals after a point, nothing after), or
// nothing for any other text.
inline std::optional<std::int64_t> plainPaise(std::string_view t) {
  std::size_t i = 0;
  const std::size_t n = t.size();
  while (i < n && t[i] == ' ') ++i;
  const bool negative = i < n && t[i] == '-';
  if (negative) ++i;
  std::int64_t v = 0;
  int digits = 0, decimals = 0;
  for (; i < n && t[i] >= '0' && t[i] <= '9'; ++i) {
    if (++digits > 16) return std::nullopt;
    v = v * 10 + (t[i] - '0');
  }
  if (i < n && t[i] == '.')
    for (++i; i < n && t[i] >= '0' && t[i] <= '9'; ++i) {
      if (++decimals > 2) return std::nullopt;
      v = v * 10 + (t[i] - '0');
    }
  if (i != n || digits + decimals == 0) return std::nullopt;
  for (; decimals < 2; ++decimals) v *= 10;
  return negative ? -v : v;
}

// An amount field's value, exactly as Amount::ofStored gives it.
inline Amount storedAmount(std::string_view raw) {
  std::size_t i = 0;
  while (i < raw.size() && raw[i] == ' ') ++i;
  if (i == raw.size()) return Amount();  // blank: nothing
  if (const std::optional<std::int64_t> p = plainPaise(raw)) return Amount::fromPaise(*p);
  return Amount::ofStored(raw);
}

// A whole-number field of plain digits (blanks, an optional minus, at most
// 18 digits): its value; nothing for any other text (a blank field too).
inline std::optional<std::int64_t> plainWhole(std::string_view t) {
  std::size_t i = 0;
  const std::size_t n = t.size();
  while (i < n && t[i] == ' ') ++i;
  const bool negative = i < n && t[i] == '-';
  if (negative) ++i;
  std::int64_t v = 0;
  int digits = 0;
  for (; i < n && t[i] >= '0' && t[i] <= '9'; ++i) {
    if (++digits > 18) return std::nullopt;
    v = v * 10 + (t[i] - '0');
  }
  if (i != n || digits == 0) return std::nullopt;
  return negative ? -v : v;
}

}  // namespace orv::programs::posting
