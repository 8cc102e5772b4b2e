#include "programs/accounts/money.h"

#include <cmath>

#include "engine/error.h"
#include "engine/number.h"

namespace orv::programs::accounts {

Paise paiseOf(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  Paise whole = 0;
  bool digits = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    whole = whole * 10 + (s[i++] - '0');
    digits = true;
  }
  Paise fraction = 0;
  int places = 0;
  bool roundUp = false;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      if (places < 2) {
        fraction = fraction * 10 + (s[i] - '0');
      } else if (places == 2) {
        roundUp = s[i] >= '5';
      }
      ++places;
      ++i;
      digits = true;
    }
  }
  while (i < s.size() && s[i] == ' ') ++i;
  if (!digits || i != s.size()) return paiseOf(engine::parseNumber(s));
  for (int p = places; p < 2; ++p) fraction *= 10;
  Paise v = whole * 100 + fraction + (roundUp ? 1 : 0);
  return negative ? -v : v;
}

Paise paiseOf(double value) { return static_cast<Paise>(std::llround(engine::roundHalfAway(value, 2) * 100.0)); }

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
