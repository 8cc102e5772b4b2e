#pragma once
// What a test compares after a write: every row in record order, as the test
// spells it, then the codes in each tag's order.
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/table.h"

namespace orv::testing {

inline std::vector<std::string> rowsAndTags(engine::Table& t, const std::function<std::string(engine::Table&)>& row,
                                            std::initializer_list<const char*> tags = {"code", "grp"},
                                            const char* key = "code") {
  std::vector<std::string> out;
  t.setOrder("");
  for (t.goTop(); !t.eof(); t.skip()) out.push_back(row(t));
  for (const char* tag : tags) {
    t.setOrder(tag);
    std::string walk = tag;
    for (t.goTop(); !t.eof(); t.skip()) walk += " " + t.trimmed(key);
    out.push_back(walk);
  }
  t.setOrder("");
  return out;
}

}  // namespace orv::testing
