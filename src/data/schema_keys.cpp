// Key functions of the registry's tags, built from the engine's key encodings.
#include "data/schema_keys.h"

#include <stdexcept>

#include "engine/key.h"
#include "engine/number.h"
#include "engine/text.h"

namespace orv::data {
namespace {

// Writes the part as an xBase expression for the tag's definition text. It must describe what
// `partKey` computes, so change both switches together. For example, `WithoutFirst` on `f_mas`
// gives `substr(f_mas,2)`, counting from 1, where the C++ code uses `substr(1)`, counting from 0.
std::string definitionOf(const KeyPart& p) {
  switch (p.kind) {
    case KeyPartKind::Stored: return p.field;
    case KeyPartKind::Number: return "num(" + p.field + ")";
    case KeyPartKind::Upper: return "upper(" + p.field + ")";
    case KeyPartKind::WithoutFirst: return "substr(" + p.field + ",2)";
    case KeyPartKind::WholeNumber: return "str(" + p.field + "," + std::to_string(p.width) + ")";
    case KeyPartKind::InvertedNumber:
      return "str(99999999-val(" + p.field + ")," + std::to_string(p.width) + ")";
    case KeyPartKind::NegativeMark:
      return "iif(" + p.field + "<0,'" + p.ifNegative + "','" + p.otherwise + "')";
    case KeyPartKind::DateText: return "dtos(" + p.field + ")";
    case KeyPartKind::NumberOfText: return "num(val(" + p.field + "))";
  }
  return "?";
}

// One part's key text for a record, always of the same width.
using PartKey = std::function<std::string(const engine::Record&)>;

// Resolves the field once, so a misspelt name fails when the tag is built and not at the first
// record. The returned functions capture copies, not `table` or `p`, and may outlive both.
PartKey partKey(const TableSpec& table, const KeyPart& p) {
  const FieldSpec* f = table.field(p.field);
  if (!f) throw std::logic_error("schema: tag field " + p.field + " is not in " + table.stem);
  const std::string name = f->name;
  const auto width = static_cast<std::size_t>(f->width);
  switch (p.kind) {
    case KeyPartKind::Stored:
      if (f->type == 'D')
        return [name](const engine::Record& r) { return engine::padKey(r.date(name), 8); };
      return [name, width](const engine::Record& r) { return engine::padKey(r.text(name), width); };
    case KeyPartKind::Number:
      return [name](const engine::Record& r) { return engine::numberKey(r.number(name)); };
    case KeyPartKind::Upper:
      return [name, width](const engine::Record& r) {
        return engine::padKey(engine::upperAscii(r.text(name)), width);
      };
    case KeyPartKind::WithoutFirst:
      return [name, width](const engine::Record& r) {
        std::string t = r.text(name);
        // The empty check is needed because `substr(1)` on an empty string throws. The key is one
        // narrower than the field: `A00012` in a field of 6 gives `00012` in 5.
        return engine::padKey(t.empty() ? t : t.substr(1), width - 1);
      };
    case KeyPartKind::WholeNumber:
      return [name, w = p.width](const engine::Record& r) {
        return engine::wholeNumberText(r.number(name), w);
      };
    case KeyPartKind::InvertedNumber:
      return [name, w = p.width](const engine::Record& r) {
        // Text `20240315` gives 79759684 and the later `20240316` gives 79759683, so the later
        // date sorts first in ascending order.
        return engine::wholeNumberText(99999999.0 - engine::parseNumber(r.text(name)), w);
      };
    case KeyPartKind::NegativeMark:
      return [name, neg = p.ifNegative, other = p.otherwise](const engine::Record& r) {
        // Zero counts as not negative. Both texts must be one character, the width `keyWidth`
        // allows for a mark.
        return r.number(name) < 0 ? neg : other;
      };
    case KeyPartKind::DateText:
      return [name](const engine::Record& r) { return engine::padKey(r.date(name), 8); };
    case KeyPartKind::NumberOfText:
      return [name](const engine::Record& r) {
        return engine::numberKey(engine::parseNumber(r.text(name)));
      };
  }
  throw std::logic_error("schema: unknown key part in " + table.stem);
}

}  // namespace

std::vector<engine::Field> engineFields(const TableSpec& table) {
  std::vector<engine::Field> fields;
  fields.reserve(table.fields.size());
  for (const FieldSpec& f : table.fields) fields.push_back({f.name, f.type, f.width, f.decimals});
  return fields;
}

engine::TagDef engineTag(const TableSpec& table, const TagSpec& tag) {
  std::vector<PartKey> parts;
  std::string definition;
  for (const KeyPart& p : tag.key) {
    // Runs before `definitionOf`, so an unknown kind throws here and its `?` never reaches a
    // definition.
    parts.push_back(partKey(table, p));
    definition += (definition.empty() ? "" : "+") + definitionOf(p);
  }
  // Only the text and the flag record the direction; the key bytes stay as for an ascending tag.
  if (tag.descending) definition += " desc";
  engine::TagDef def;
  def.name = tag.name;
  def.descending = tag.descending;
  def.keyWidth = keyWidth(table, tag);
  def.definition = definition;
  // The function owns the parts by move. They are joined without separators, so each needs its
  // fixed width: otherwise `ab`+`c` and `a`+`bc` would give equal keys.
  def.key = [parts = std::move(parts)](const engine::Record& r) {
    std::string key;
    for (const PartKey& part : parts) key += part(r);
    return key;
  };
  return def;
}

std::vector<engine::TagDef> engineTags(const TableSpec& table) {
  std::vector<engine::TagDef> tags;
  tags.reserve(table.tags.size());
  // Keeps the order of `table.tags`, which is the build order.
  for (const TagSpec& t : table.tags) tags.push_back(engineTag(table, t));
  return tags;
}

}  // namespace orv::data
