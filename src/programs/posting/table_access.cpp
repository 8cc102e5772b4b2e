/*
 * Row lookups and serial numbering over the session's shared work areas. eachWith walks the rows
 * that match on one field, and recordsWith gathers their record numbers through it. eachWith
 * leaves the table where the walk ended, while nextAfterLatest puts it back.
 */
#include "programs/posting/table_access.h"

#include "engine/text.h"
#include "engine/workspace.h"

namespace orv::programs::posting::detail {

engine::Table& openTable(Session& session, std::string_view alias) {
  engine::Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) throw engine::UsageError("posting: table " + std::string(alias) + " is not open");
  return *t;
}

bool hasTag(const engine::Table& table, std::string_view tag) {
  for (const std::string& name : table.tagNames())
    if (engine::equalsIgnoreCase(name, tag)) return true;
  return false;
}

void eachWith(engine::Table& table, std::string_view field, std::string_view value,
              const std::function<bool(const engine::Record&)>& visit) {
  // A blank value ends the search here, so rows whose own field is blank are never matched.
  const std::string_view wanted = engine::trim(value);
  if (wanted.empty()) return;
  if (hasTag(table, field)) {
    table.setOrder(field);
    const int index = table.fieldIndex(field);
    const auto width = static_cast<std::size_t>(table.fields()[static_cast<std::size_t>(index)].width);
    // The seek needs the key at the field's width; a value longer than the field still visits
    // nothing, because the loop compares the full text.
    if (!table.seek(engine::fitText(wanted, width), engine::CompareMode::Exact)) return;
    // Equal keys lie together in tag order, so the first different one ends the walk.
    for (; !table.eof() && engine::trim(table.record().text(field)) == wanted; table.skip())
      if (!visit(table.record())) return;
    return;
  }
  table.setOrder("");
  for (table.goTop(); !table.eof(); table.skip())
    if (engine::trim(table.record().text(field)) == wanted && !visit(table.record())) return;
}

std::vector<std::uint32_t> recordsWith(engine::Table& table, std::string_view field, std::string_view value,
                                       const std::function<bool(const engine::Record&)>& keep) {
  std::vector<std::uint32_t> out;
  eachWith(table, field, value, [&](const engine::Record& r) {
    if (keep(r)) out.push_back(r.recno());
    return true;
  });
  return out;
}

std::int64_t nextAfterLatest(Session& session, std::string_view alias, std::string_view numberField) {
  engine::Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) return 1;
  KeepPlace keep(*t);
  t->setOrder("");
  bool any = false;
  std::pair<std::string, std::int64_t> last;
  for (t->goTop(); !t->eof(); t->skip()) {
    const engine::Record r = t->record();
    // Pairs compare by date before number: rows 20240401/7 and 20240402/3 give 4, not 8.
    std::pair<std::string, std::int64_t> at{r.trimmed("date"), static_cast<std::int64_t>(r.number(numberField))};
    if (!any || at > last) last = at;
    any = true;
  }
  return any ? last.second + 1 : 1;
}

}  // namespace orv::programs::posting::detail
