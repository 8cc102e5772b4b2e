#pragma once
// Row helpers of the document programs (delete, browser actions): tables
// by alias and the rows of one key, compared trimmed and exactly.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/table.h"
#include "lib/session.h"

namespace orv::programs::inv {

// The table open under `alias`; throws engine::UsageError naming the alias
// when it is not open (a family table every document has).
engine::Table& requiredTable(Session& session, std::string_view alias);
// The same, or nullptr for a blank alias or a table the company lacks.
engine::Table* optionalTable(Session& session, std::string_view alias);

// The visible rows whose `field`, trimmed, equals `value`, trimmed, in
// record order. A blank value matches nothing.
std::vector<std::uint32_t> findRows(engine::Table& table, std::string_view field, std::string_view value);
// Marks those rows deleted; returns how many.
std::size_t deleteRows(engine::Table& table, std::string_view field, std::string_view value);

}  // namespace orv::programs::inv
