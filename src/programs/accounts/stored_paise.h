#pragma once
// An amount field's paise read straight from its stored bytes, for the
// scans of hundreds of thousands of rows: a blank field reads 0 and the
// plain right-aligned form is read in line without the general reader;
// any other text goes to paiseOf, so the figure is always paiseOf's.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "programs/accounts/money.h"
#include "programs/posting/stored_figures.h"

namespace orv::programs::accounts {

inline std::int64_t storedPaise(std::string_view raw) {
  std::size_t i = 0;
  while (i < raw.size() && raw[i] == ' ') ++i;
  if (i == raw.size()) return 0;
  if (const std::optional<std::int64_t> p = posting::plainPaise(raw)) return *p;
  return paiseOf(raw).paise();
}

}  // namespace orv::programs::accounts
