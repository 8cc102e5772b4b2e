// Appending rows: one, many, and batches of them under one header lock.
#include <cstring>

#include "engine/table_impl.h"
#include "engine/test_hooks.h"
#include "engine/unit_hooks.h"

namespace orv::engine {

void detail::appendRows(Table::Impl& d, const std::string& rowsBytes, std::uint32_t n, bool keyNow) {
  if (n == 0) return;
  std::uint32_t first = d.count() + 1;
  if (d.memory) {
    d.rows.insert(d.rows.end(), rowsBytes.begin(), rowsBytes.end());
    d.header.recordCount += n;
  } else {
    d.requireWritable();
    std::uint64_t offset = d.header.headerLength + static_cast<std::uint64_t>(first - 1) * d.header.recordLength;
    std::uint64_t end = offset + rowsBytes.size() + 1;
    d.reserveFile(end);
    // What undoes the append goes to the unit's journal first, if one runs.
    if (detail::activeUnit) detail::unitBeforeAppend(d, first, rowsBytes.data(), n);
    crashStep("append:journalled");
    // Record first, end mark, then the header that counts it.
    std::memcpy(d.writableMap + offset, rowsBytes.data(), rowsBytes.size());
    crashStep("append:written");
    d.writableMap[end - 1] = 0x1A;
    d.header.recordCount += n;
    d.writeFixedHeader(true);
  }
  if (keyNow) d.tagsAppended(first, first + n - 1);
  else d.pendingRow = first;
}

Table::BatchAppend::BatchAppend(Table& table) : table_(table) {
  Impl& d = *table_.d_;
  d.requireWritable();
  d.lockHeader();
  try {
    d.syncNow();  // other seats' work before the batch, taken in under the lock
  } catch (...) {
    d.unlockHeader();
    throw;
  }
  ++d.batchDepth;
}

Table::BatchAppend::~BatchAppend() {
  Impl& d = *table_.d_;
  if (--d.batchDepth == 0) {
    try {
      d.flushPending();
    } catch (...) {
      // Keyed again at the next read, which flushes what is still pending.
    }
  }
  d.unlockHeader();
}

void Table::appendBlank() { appendRecord({}); }

void Table::appendRecord(const std::vector<std::pair<std::string, Value>>& values) {
  Impl& d = *d_;
  d.requireWritable();
  std::vector<detail::Encoded> enc = detail::encodeAll(d, values);
  d.lockHeader();
  try {
    // Under the header lock: the count and stamp as last written. Inside a
    // batch nobody else can have written since the batch began.
    if (d.batchDepth == 0) d.sync();
    std::string rec = d.blank;
    detail::patch(d, rec, enc);
    if (d.batchDepth > 0) {
      detail::appendRows(d, rec, 1, false);
      d.pendingRow = 0;
      if (!d.batchFrom) d.batchFrom = d.count();
    } else {
      detail::appendRows(d, rec, 1, !values.empty());
    }
  } catch (...) {
    d.unlockHeader();
    throw;
  }
  d.unlockHeader();
  d.atBof = false;
  detail::place(d, d.count());
}

void Table::appendRecords(const std::vector<std::vector<std::pair<std::string, Value>>>& rows) {
  Impl& d = *d_;
  d.requireWritable();
  if (rows.empty()) return;
  std::vector<std::vector<detail::Encoded>> enc;
  enc.reserve(rows.size());
  for (const auto& values : rows) enc.push_back(detail::encodeAll(d, values));
  d.lockHeader();
  std::uint32_t first = 0;
  try {
    if (d.batchDepth == 0) d.sync();
    else d.flushPending();  // rows of an open batch go first, keyed
    first = d.count() + 1;
    std::string bytes;
    bytes.reserve(rows.size() * d.header.recordLength);
    std::string rec;
    for (std::vector<detail::Encoded>& e : enc) {
      rec = d.blank;
      detail::patch(d, rec, e);
      bytes += rec;
    }
    detail::appendRows(d, bytes, static_cast<std::uint32_t>(rows.size()), false);
    d.pendingRow = 0;
    d.tagsAppendedMany(first, d.count());
  } catch (...) {
    d.unlockHeader();
    throw;
  }
  d.unlockHeader();
  d.atBof = false;
  detail::place(d, d.count());
}
}  // namespace orv::engine
