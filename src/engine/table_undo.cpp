// The unit of work's undo: rows put back through the logged write path.
#include <algorithm>
#include <cstring>

#include "engine/table_impl.h"
#include "engine/unit_hooks.h"

namespace orv::engine {

void detail::restoreParts(Table::Impl& d, std::vector<RowChange>& parts) {
  d.sync();
  const std::uint32_t length = d.header.recordLength;
  // The range tests come first because memcmp reads the row at from..to. A part already equal to
  // its row is dropped, so a repeated undo logs and writes nothing.
  std::erase_if(parts, [&](const RowChange& c) {
    return c.recno == 0 || c.recno > d.count() || c.from >= c.to || c.to > length ||
           std::memcmp(d.recordBytes(c.recno) + c.from, c.bytes, c.to - c.from) == 0;
  });
  if (parts.empty()) return;
  // Brings a row's parts together, since the loop below compares only with the last row: 7, 3, 7
  // gives rows 3, 7.
  std::stable_sort(parts.begin(), parts.end(),
                   [](const RowChange& a, const RowChange& b) { return a.recno < b.recno; });
  std::vector<std::uint32_t> rows;
  rows.reserve(parts.size());
  for (const RowChange& c : parts)
    if (rows.empty() || rows.back() != c.recno) rows.push_back(c.recno);
  d.lockHeader();
  try {
    // Logged before the write: a crash in between costs a needless re-keying, not a stale key.
    if (!d.memory) d.tagsLogChanges(rows);
    writeChangedParts(d, parts);
    if (!d.memory) d.writeFixedHeader();
  } catch (...) {
    d.unlockHeader();
    // Some rows may already be written, so all are re-keyed from their present bytes.
    d.tagsChangedMany(rows);
    throw;
  }
  d.unlockHeader();
  d.tagsChangedMany(rows);
}

void detail::restoreRecord(Table::Impl& d, std::uint32_t n, const char* bytes) {
  d.sync();
  if (n == 0 || n > d.count()) return;
  if (std::memcmp(d.recordBytes(n), bytes, d.header.recordLength) == 0) return;
  detail::writeRowUnderHeaderLock(d, n, [&] {
    if (!d.memory) d.tagsLogChange(n);
    d.writeRecord(n, bytes);
    if (!d.memory) d.writeFixedHeader();
  });
}
}  // namespace orv::engine
