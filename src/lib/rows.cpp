/*
 * Finds rows by field values, through an index tag where one serves and by a scan in record order
 * otherwise. The seek uses the first pair of the match alone and the other pairs are tested row by
 * row, so the field the tag starts with must come first. Values are compared trimmed. A tag that
 * exists stays the table's order after a search, whether or not the seek succeeded.
 */
#include "lib/rows.h"

#include "engine/table_place.h"
#include "engine/text.h"

namespace orv::rows {

namespace {

bool hasTag(const engine::Table& table, std::string_view tag) {
  if (tag.empty()) return false;
  for (const auto& name : table.tagNames())
    if (engine::equalsIgnoreCase(name, tag)) return true;
  return false;
}

// Seeks the first field's value in `tag`; true when positioned on a row
// whose first field matches.
bool seekFirst(engine::Table& table, const Match& match, std::string_view tag) {
  if (match.empty() || !hasTag(table, tag)) return false;
  table.setOrder(tag);
  const auto& [field, value] = match.front();
  int index = table.fieldIndex(field);
  if (index < 0) return false;
  size_t width = static_cast<size_t>(table.fields()[static_cast<size_t>(index)].width);
  // Fitted to the field's width so that "A1" does not also find "A12"; Prefix mode lets the tag's
  // key go on with further fields.
  std::string key = engine::fitText(engine::trim(value), width);
  if (!table.seek(key, engine::CompareMode::Prefix)) return false;
  return engine::trim(table.record().text(field)) == engine::trim(value);
}

}  // namespace

// An empty match fits any record.
bool matches(const engine::Record& record, const Match& match) {
  for (const auto& [field, value] : match)
    if (engine::trim(record.text(field)) != engine::trim(value)) return false;
  return true;
}

void orderBy(engine::Table& table, std::string_view tag) {
  if (hasTag(table, tag)) table.setOrder(tag);
}

bool find(engine::Table& table, const Match& match, std::string_view tag) {
  if (seekFirst(table, match, tag)) {
    const auto& [field, value] = match.front();
    // The tag keeps equal values together, so the walk ends at the first row with another value.
    for (; !table.eof() && engine::trim(table.record().text(field)) == engine::trim(value);
         table.skip())
      if (matches(table.record(), match)) return true;
  }
  // Fall back to a scan in record order, then restore the tag.
  std::string order = table.order();
  // Reached also when the seek hit but no row met all the pairs, so a failed find costs a full
  // scan.
  table.setOrder("");
  std::uint32_t found = 0;
  for (table.goTop(); !table.eof(); table.skip()) {
    if (matches(table.record(), match)) {
      found = table.recno();
      break;
    }
  }
  table.setOrder(order);
  if (found == 0) {
    // Not found leaves the table past its last row; the eof test covers an empty table, which has
    // no row to skip from.
    table.goBottom();
    if (!table.eof()) table.skip();
    return false;
  }
  // Done after the order is back, so that a later skip follows the tag from the found row.
  table.go(found);
  return true;
}

std::vector<std::uint32_t> findAll(engine::Table& table, const Match& match, std::string_view tag) {
  std::vector<std::uint32_t> out;
  if (seekFirst(table, match, tag)) {
    const auto& [field, value] = match.front();
    for (; !table.eof() && engine::trim(table.record().text(field)) == engine::trim(value);
         table.skip())
      if (matches(table.record(), match)) out.push_back(table.recno());
    // Unlike find, a hit in the tag is final here, even when no row met all the pairs. Numbers
    // come in tag order on this path and in record order from the scan below.
    return out;
  }
  std::string order = table.order();
  table.setOrder("");
  for (table.goTop(); !table.eof(); table.skip())
    if (matches(table.record(), match)) out.push_back(table.recno());
  table.setOrder(order);
  return out;
}

std::string fieldByCode(engine::Table& table, std::string_view code, std::string_view field) {
  if (engine::trim(code).empty()) return {};
  engine::TablePlace keep(table);
  // The text is built before keep is destroyed, so it comes from the row that was found. An
  // unknown code gives an empty text.
  return find(table, {{"code", code}}, "code") ? std::string(engine::trim(table.record().text(field))) : std::string();
}

}  // namespace orv::rows
