#pragma once
// How the VAT reports read the company's tables: the whole table (a filter
// a screen left on it cleared, rows marked deleted kept out), fields by
// name with a clear error, logical and text fields from their stored bytes.
#include <algorithm>
#include <string>
#include <string_view>

#include "engine/error.h"
#include "engine/table.h"
#include "engine/text.h"
#include "lib/session.h"

namespace orv::programs::vat::tables {

inline engine::Table& whole(Session& session, const char* alias) {
  engine::Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) throw engine::UsageError(std::string("table ") + alias + " is not open");
  t->setFilter({});
  t->setShowDeleted(false);
  return *t;
}

inline int fieldOf(const engine::Table& t, const char* name) {
  const int i = t.fieldIndex(name);
  if (i < 0) throw engine::UsageError(t.name() + " has no field " + name);
  return i;
}

inline bool logicalByte(std::string_view raw) {
  const std::string_view t = engine::trim(raw);
  return !t.empty() && (t.front() == 'T' || t.front() == 't' || t.front() == 'Y' || t.front() == 'y');
}

// A text field trimmed: plain ASCII from its bytes, other text decoded from
// the table's code page.
inline std::string textOf(const engine::Record& r, int field) {
  const std::string_view raw = r.raw(field);
  if (std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return std::string(engine::trim(raw));
  return engine::trimmed(r.text(field));
}

}  // namespace orv::programs::vat::tables
