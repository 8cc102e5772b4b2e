#pragma once
// An amount field's paise read straight from its stored bytes, for the
// scans of hundreds of thousands of rows: a blank field reads 0 and the
// plain right-aligned form is read in line without the general reader;
// any other text goes to paiseOf, so the figure is always paiseOf's.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "programs/accounts/money.h"
#include "programs/posting/stored_figures.h"

namespace orv::programs::accounts {

inline std::int64_t storedPaise(std::string_view raw) {
  // The leading blanks passed over eight at a time.
  constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
  const std::size_t n = raw.size();
  std::size_t i = 0;
  for (std::uint64_t w; i + 8 <= n; i += 8) {
    std::memcpy(&w, raw.data() + i, 8);
    if (w != kBlanks) break;
  }
  while (i < n && raw[i] == ' ') ++i;
  if (i == n) return 0;
  if (const std::optional<std::int64_t> p = posting::plainPaise(raw.substr(i))) return *p;
  return paiseOf(raw).paise();
}

}  // namespace orv::programs::accounts
