/*
 * Looks up open tables by alias and finds or deletes the rows of one key. requiredTable builds on
 * optionalTable and deleteRows on findRows, so the blank-alias and blank-key rules each stand in
 * one place.
 */
#include "programs/inv/document_rows.h"

#include <algorithm>
#include <string>

#include "engine/error.h"
#include "engine/text.h"
#include "lib/rows.h"

namespace orv::programs::inv {

engine::Table& requiredTable(Session& session, std::string_view alias) {
  engine::Table* t = optionalTable(session, alias);
  if (t == nullptr) throw engine::UsageError("table " + std::string(alias) + " is not open");
  return *t;
}

engine::Table* optionalTable(Session& session, std::string_view alias) {
  if (engine::trim(alias).empty()) return nullptr;
  return session.workspace().byAlias(engine::trim(alias));
}

std::vector<std::uint32_t> findRows(engine::Table& table, std::string_view field, std::string_view value) {
  // Because of this, deleteRows with a blank key deletes nothing.
  if (engine::trim(value).empty() || !table.hasField(field)) return {};
  std::vector<std::uint32_t> out = rows::findAll(table, {{field, value}}, field);
  std::sort(out.begin(), out.end());
  return out;
}

std::size_t deleteRows(engine::Table& table, std::string_view field, std::string_view value) {
  // The row numbers are complete before the first delete, which therefore cannot disturb the
  // search.
  const auto rows = findRows(table, field, value);
  for (std::uint32_t r : rows) {
    table.go(r);
    table.deleteRecord();
  }
  return rows.size();
}

}  // namespace orv::programs::inv
