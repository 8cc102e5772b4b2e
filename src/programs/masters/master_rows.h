#pragma once
// Small reads of the masters' shared work areas that leave the table where
// it was (same record, same order), since screens keep their own position
// in the same work areas.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/table.h"

namespace orv::programs::masters {

using RowTest = std::function<bool(const engine::Record&)>;

// A text without surrounding blanks.
std::string trimmed(std::string_view text);

// Visits the visible rows in the table's current order.
void eachRow(engine::Table& table, const std::function<void(const engine::Record&)>& visit);
// The record number of the first visible row passing `test`; 0 when none.
std::uint32_t findRow(engine::Table& table, const RowTest& test);
// Calls `use` with the first visible row passing `test`; false when none.
bool withRow(engine::Table& table, const RowTest& test,
             const std::function<void(const engine::Record&)>& use);

// Restores a table's record number at the end of a scope.
class KeepPosition {
 public:
  explicit KeepPosition(engine::Table& table) : table_(table), recno_(table.recno()) {}
  ~KeepPosition();
  KeepPosition(const KeepPosition&) = delete;
  KeepPosition& operator=(const KeepPosition&) = delete;

 private:
  engine::Table& table_;
  std::uint32_t recno_;
};

}  // namespace orv::programs::masters
