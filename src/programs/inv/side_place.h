#pragma once
// Keeps a shared table's order and current row across a look-up: the side
// screens' rules read tables the browser and the entry screen keep open
// under the same aliases and positioned on their document.
#include <cstdint>
#include <string>

#include "engine/table.h"

namespace orv::programs::inv {

class KeepPlace {
 public:
  explicit KeepPlace(engine::Table& table) : table_(table), order_(table.order()), recno_(table.recno()) {}
  ~KeepPlace() {
    try {
      table_.setOrder(order_);
      if (recno_ >= 1 && recno_ <= table_.recordCount()) table_.go(recno_);
    } catch (...) {
      // A place that cannot be restored leaves the table where it is.
    }
  }
  KeepPlace(const KeepPlace&) = delete;
  KeepPlace& operator=(const KeepPlace&) = delete;

 private:
  engine::Table& table_;
  std::string order_;
  std::uint32_t recno_;
};

}  // namespace orv::programs::inv
