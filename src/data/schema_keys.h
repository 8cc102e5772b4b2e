#pragma once
// Turns the registry's table and tag descriptions into what the engine
// creates and indexes tables with.
#include <vector>

#include "data/schema.h"
#include "engine/table.h"

namespace orv::data {

// The table's fields as the engine creates them, in field order.
std::vector<engine::Field> engineFields(const TableSpec& table);

// The engine's tag for `tag` of `table`: a key function that joins the key
// parts as the tag table describes them (texts blank-padded to their field's
// width, numbers in the engine's number encoding), the direction, the key
// width, and a definition text that changes whenever the key does.
// Throws std::logic_error when the tag names a field the table lacks.
engine::TagDef engineTag(const TableSpec& table, const TagSpec& tag);

// All of the table's tags, in build order.
std::vector<engine::TagDef> engineTags(const TableSpec& table);

}  // namespace orv::data
