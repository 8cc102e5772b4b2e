/*
 * Reads stored number text into exact paise and gives the account reports their shared table
 * lookup and blank trimming.
 */
#include "programs/accounts/money.h"

#include <optional>

#include "engine/error.h"
#include "engine/number.h"

namespace orv::programs::accounts {

Paise paiseOf(std::string_view s) {
  // The exact decimal parse comes first; only text it rejects goes through a double, so plain
  // figures such as 150.25 never meet binary rounding.
  if (const std::optional<Amount> a = Amount::parse(s)) return *a;
  // Blank, or a number written another way ("1.5E+02" by other programs).
  return paiseOf(engine::parseNumber(s));
}

Paise paiseOf(double value) { return Amount::ofNumber(value); }

engine::Table& companyTable(Session& session, std::string_view alias) {
  engine::Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) throw engine::UsageError("the table \"" + std::string(alias) + "\" is not open");
  return *t;
}

std::string trim(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  return std::string(text.substr(b, e - b));
}

}  // namespace orv::programs::accounts
