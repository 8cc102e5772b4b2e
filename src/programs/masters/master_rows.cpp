/*
 * Reads tables in their current order, each walk declaring a KeepPosition first so that the table
 * is put back on every way out.
 */
#include "programs/masters/master_rows.h"

namespace orv::programs::masters {

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

KeepPosition::~KeepPosition() {
  const std::uint32_t rows = table_.recordCount();
  // The limit is one past the row count: with 10 rows a saved 11 is restored, while 0 or 12 leaves
  // the table where the walk ended.
  if (recno_ >= 1 && recno_ <= rows + 1) table_.go(recno_);
}

void eachRow(engine::Table& table, const std::function<void(const engine::Record&)>& visit) {
  KeepPosition keep(table);
  for (table.goTop(); !table.eof(); table.skip()) visit(table.record());
}

std::uint32_t findRow(engine::Table& table, const RowTest& test) {
  KeepPosition keep(table);
  // The number is read before keep moves the table back, so it is the match's.
  for (table.goTop(); !table.eof(); table.skip())
    if (test(table.record())) return table.recno();
  return 0;
}

bool withRow(engine::Table& table, const RowTest& test,
             const std::function<void(const engine::Record&)>& use) {
  KeepPosition keep(table);
  for (table.goTop(); !table.eof(); table.skip()) {
    const engine::Record row = table.record();
    if (test(row)) {
      use(row);
      return true;
    }
  }
  return false;
}

}  // namespace orv::programs::masters
