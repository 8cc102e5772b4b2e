#pragma once
// Small table helpers of the posting package: the shared work areas by
// alias, a guard that puts a table back on its order and record (screens
// keep their own position in the same work areas), and finding rows by one
// field through the tag of that name.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/table.h"
#include "lib/session.h"

namespace orv::programs::posting::detail {

// The table open under `alias`; throws engine::UsageError naming it when
// it is not open.
engine::Table& openTable(Session& session, std::string_view alias);

bool hasTag(const engine::Table& table, std::string_view tag);

// Restores a table's order, deleted-row visibility and record at the end of
// a scope.
class KeepPlace {
 public:
  explicit KeepPlace(engine::Table& table);
  ~KeepPlace();
  KeepPlace(const KeepPlace&) = delete;
  KeepPlace& operator=(const KeepPlace&) = delete;

 private:
  engine::Table& table_;
  std::string order_;
  std::uint32_t recno_;
  bool showDeleted_;
};

// Visits the visible rows whose `field` (trimmed) equals `value` (trimmed),
// through one seek on the tag named `field` when the table has it, a scan
// in record order otherwise; `visit` returns false to stop. Leaves the
// table on its current tag (the caller keeps its place with KeepPlace).
void eachWith(engine::Table& table, std::string_view field, std::string_view value,
              const std::function<bool(const engine::Record&)>& visit);

// The record numbers of those rows that pass `keep`.
std::vector<std::uint32_t> recordsWith(engine::Table& table, std::string_view field, std::string_view value,
                                       const std::function<bool(const engine::Record&)>& keep);

}  // namespace orv::programs::posting::detail
