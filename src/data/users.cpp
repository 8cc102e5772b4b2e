/*
 * Finds one company user by scanning the `unames` table from the top. Both lookups trim their
 * input, give up on a blank one and pass firstUser a test for the row; the first row that passes
 * is returned, so later duplicates are not seen.
 */
#include "data/users.h"

#include <functional>

#include "data/structure_catalogue.h"
#include "engine/path.h"
#include "engine/table.h"
#include "engine/text.h"

namespace orv::data {

namespace {

std::optional<CompanyUser> firstUser(const std::string& dataFolder, std::string_view compcode,
                                     const std::function<bool(const engine::Record&)>& wanted) {
  const auto file = engine::resolvePath(tableFile(dataFolder, compcode, "unames"));
  if (!file) return std::nullopt;
  auto users = engine::Table::open(*file);
  for (users->goTop(); !users->eof(); users->skip()) {
    const engine::Record r = users->record();
    if (!wanted(r)) continue;
    CompanyUser user{r.trimmed("code"), r.trimmed("name"), false};
    // A table without this field leaves the flag false; the stored value is only tested for blank
    // and is not handed to the caller.
    if (users->hasField("pwhash")) user.hasPassword = !r.trimmed("pwhash").empty();
    return user;
  }
  return std::nullopt;
}

}  // namespace

std::optional<CompanyUser> findUserByCode(const std::string& dataFolder, std::string_view compcode,
                                          std::string_view code) {
  // Not raised to capitals, unlike the stored side: "AB" finds a stored "ab", but "ab" finds
  // nothing.
  const std::string wanted(engine::trim(code));
  if (wanted.empty()) return std::nullopt;
  return firstUser(dataFolder, compcode, [&](const engine::Record& r) {
    return engine::upperAscii(r.trimmed("code")) == wanted;
  });
}

std::optional<CompanyUser> findUserByName(const std::string& dataFolder, std::string_view compcode,
                                          std::string_view name) {
  const std::string wanted = engine::upperAscii(engine::trim(name));
  // A blank key would otherwise match the first row with a blank name.
  if (wanted.empty()) return std::nullopt;
  return firstUser(dataFolder, compcode, [&](const engine::Record& r) {
    return engine::upperAscii(r.trimmed("name")) == wanted;
  });
}

}  // namespace orv::data
