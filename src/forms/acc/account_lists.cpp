/*
 * Builds a fresh cursor of accounts from the master and hands its ownership to the caller. One
 * walk copies the wanted rows out, and they are then sorted by name and appended, with bookAccount
 * telling which codes are books.
 */
#include "forms/acc/account_lists.h"

#include <algorithm>
#include <vector>

#include "engine/table_place.h"
#include "engine/workspace.h"

namespace orv::forms::acc {

bool bookAccount(const std::string& code) { return code.size() == 6 && code.substr(3) == "BBB"; }

std::unique_ptr<engine::Cursor> accountsByName(Session& session, const std::string& except, bool noBooks,
                                               const char* alias) {
  using engine::Value;
  auto out = std::make_unique<engine::Cursor>(
      std::vector<engine::Field>{{"name", 'C', 30, 0}, {"add1", 'C', 30, 0}, {"city", 'C', 20, 0}, {"code", 'C', 6, 0}},
      alias);
  engine::Table* mas = session.workspace().byAlias("mas");
  if (mas == nullptr) return out;
  struct Row {
    std::string name, add1, city, code;
  };
  std::vector<Row> rows;
  {
    engine::TablePlace keep(*mas);
    mas->setOrder("");
    for (mas->goTop(); !mas->eof(); mas->skip()) {
      const engine::Record r = mas->record();
      const std::string code = r.trimmed("code");
      // A blank code is dropped whatever the arguments; with `noBooks`, a code such as 001BBB goes
      // too.
      if (code.empty() || code == except || (noBooks && bookAccount(code))) continue;
      rows.push_back({r.trimmed("name"), r.trimmed("add1"), r.trimmed("city"), code});
    }
  }
  // Stable, so accounts with the same name stay in the order in which the walk met them.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.name < b.name; });
  for (const Row& r : rows)
    out->appendRecord({{"name", Value(r.name)}, {"add1", Value(r.add1)}, {"city", Value(r.city)}, {"code", Value(r.code)}});
  out->goTop();
  return out;
}

}  // namespace orv::forms::acc
