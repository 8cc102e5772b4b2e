#pragma once
// Finding rows by field values, for the library's own procedures. A row
// matches when each named field, trimmed, equals the value, trimmed. When
// the table has the named tag the search starts with a seek on the first
// field's value; a miss (or a tag whose keys are not that field's text)
// falls back to a scan in record order, so the answer never depends on the
// tags a caller has defined.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/table.h"

namespace orv::rows {

using Match = std::vector<std::pair<std::string_view, std::string_view>>;

bool matches(const engine::Record& record, const Match& match);

// Positions on the first matching visible row and returns true; false and
// eof when none. Leaves `tag` current when the table has it.
bool find(engine::Table& table, const Match& match, std::string_view tag = {});

// The record numbers of every matching visible row, in the order of `tag`
// when the table has it, in record order otherwise.
std::vector<std::uint32_t> findAll(engine::Table& table, const Match& match,
                                   std::string_view tag = {});

// Makes `tag` current when the table has it (ignoring case); record order
// is kept otherwise.
void orderBy(engine::Table& table, std::string_view tag);

// The `field` of the master row whose "code" is `code` (a name unless told),
// the table's place and order kept; blank when the code is blank or no
// visible row has it.
std::string fieldByCode(engine::Table& table, std::string_view code, std::string_view field = "name");

}  // namespace orv::rows
