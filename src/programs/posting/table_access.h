#pragma once
// Small table helpers of the posting package: the shared work areas by
// alias, a guard that puts a table back on its order and record (screens
// keep their own position in the same work areas), and finding rows by one
// field through the tag of that name.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "engine/workspace.h"
#include "lib/session.h"

namespace orv::programs::posting::detail {

// The table open under `alias`; throws engine::UsageError naming it when
// it is not open.
engine::Table& openTable(Session& session, std::string_view alias);

bool hasTag(const engine::Table& table, std::string_view tag);

// Restores a table's order, deleted-row visibility and record at the end of
// a scope.
using KeepPlace = engine::TablePlace;

// Visits the visible rows whose `field` (trimmed) equals `value` (trimmed),
// through one seek on the tag named `field` when the table has it, a scan
// in record order otherwise; `visit` returns false to stop. Leaves the
// table on its current tag (the caller keeps its place with KeepPlace).
void eachWith(engine::Table& table, std::string_view field, std::string_view value,
              const std::function<bool(const engine::Record&)>& visit);

// The record numbers of those rows that pass `keep`.
std::vector<std::uint32_t> recordsWith(engine::Table& table, std::string_view field, std::string_view value,
                                       const std::function<bool(const engine::Record&)>& keep);

// The first row of the table open under `alias` whose "unq" is `unq`, read
// by `of`; none when the table is not open, the key is blank or no row has
// it. The table's place is kept.
template <class Row>
std::optional<Row> readByKey(Session& session, std::string_view alias, const std::string& unq,
                             const std::function<Row(const engine::Record&)>& of) {
  engine::Table* t = session.workspace().byAlias(alias);
  if (t == nullptr || engine::trim(unq).empty()) return std::nullopt;
  KeepPlace keep(*t);
  std::optional<Row> out;
  eachWith(*t, "unq", unq, [&](const engine::Record& r) {
    out = of(r);
    return false;
  });
  return out;
}

// The number after that of the latest row (by date, then `numberField`)
// of the table open under `alias`; 1 for an empty table or one not open.
std::int64_t nextAfterLatest(Session& session, std::string_view alias, std::string_view numberField);

}  // namespace orv::programs::posting::detail
