#pragma once
// TablePlace keeps a table's current order, deleted-row visibility and row
// for a scope: code that looks rows up in a table that a screen keeps open
// under a shared alias leaves the screen's position as it found it.
//
// The row comes back by record number; a table that was at its end, or whose
// row is no longer there, is put at its end. Restoring never throws: a
// destructor must not hide the caller's own result or error.
#include <cstdint>
#include <string>

#include "engine/table.h"

namespace orv::engine {

class TablePlace {
 public:
  explicit TablePlace(Table& table)
      : table_(table),
        order_(table.order()),
        recno_(table.recno()),
        eof_(table.eof()),
        showDeleted_(table.showDeleted()) {}
  ~TablePlace() {
    try {
      table_.setShowDeleted(showDeleted_);
      table_.setOrder(order_);
      if (eof_ || recno_ == 0 || recno_ > table_.recordCount()) {
        table_.goBottom();
        if (!table_.eof()) table_.skip();
      } else {
        table_.go(recno_);
      }
    } catch (...) {
      // The table stays where the scope left it.
    }
  }
  TablePlace(const TablePlace&) = delete;
  TablePlace& operator=(const TablePlace&) = delete;

 private:
  Table& table_;
  std::string order_;
  std::uint32_t recno_;
  bool eof_;
  bool showDeleted_;
};

}  // namespace orv::engine
