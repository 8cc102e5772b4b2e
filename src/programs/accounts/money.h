#pragma once
// Amounts of the account tables as whole paise, so that sums over a year of
// ledger rows are exact; and the small reads the account reports share.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/table.h"
#include "engine/table_place.h"
#include "lib/amount.h"
#include "lib/session.h"

namespace orv::programs::accounts {

// An amount of the account tables: an Amount (lib/amount.h), whole paise,
// so that sums over a year of ledger rows are exact. The name stays for the
// reports that read it.
using Paise = Amount;
inline Amount amountOf(Paise p) { return p; }

// A number field's stored text (blank padded, optional sign, a point and
// any number of decimals) to the paisa, rounded half away from zero past two
// decimals; blank or unreadable text reads 0.
Paise paiseOf(std::string_view stored);
inline double rupees(Paise p) { return p.toNumber(); }
// A number read from a field, taken as its decimal text to the paisa.
Paise paiseOf(double rupees);
// The value a number field is written with: the amount's decimal text.
inline engine::Value storedValue(Paise p) { return engine::Value(p.text()); }

// The company's table under `alias`; throws engine::UsageError naming the
// alias when it is not open.
engine::Table& companyTable(Session& session, std::string_view alias);

// A text without surrounding blanks.
std::string trim(std::string_view text);

// Whether `code` is the own account of a cash or bank book (book code + "BBB").
inline bool isBookAccount(std::string_view code) {
  std::string_view t = code;
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t.size() >= 3 && t.substr(t.size() - 3) == "BBB";
}

// Keeps a table's current order and record for a scope: report code walks
// the company's shared work areas, where screens keep their own position.
using KeepPlace = engine::TablePlace;

}  // namespace orv::programs::accounts
