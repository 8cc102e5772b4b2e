#pragma once
// Between the table's write paths and the unit of work (unit.cpp). Not part
// of the engine's public interface.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/table_impl.h"
#include "engine/unit.h"

namespace orv::engine::detail {

// The unit state current on this thread (nullptr when none, or while a
// unit rolls back: its own writes are not journalled again).
extern thread_local Unit::State* activeUnit;

// Before record `n` of `d` is overwritten with `newBytes` (a whole record).
void unitBeforeWrite(Table::Impl& d, std::uint32_t n, const char* newBytes);
// One row's change by a write of many rows: bytes [from, to) of record
// `recno` become the `to - from` bytes at `bytes`; the rest stays.
struct RowChange {
  std::uint32_t recno = 0;
  std::uint32_t from = 0, to = 0;
  const char* bytes = nullptr;
};
// Before each record `rows[i].recno` of `d` changes as rows[i] says: the
// journal's entries for them all in one write. The numbers are distinct,
// and every change changes at least its first and its last byte.
void unitBeforeWriteMany(Table::Impl& d, const RowChange* rows, std::size_t count);
// Before rows first..first+count-1 (`rows`, count whole records) are
// appended. Under the table's header lock.
void unitBeforeAppend(Table::Impl& d, std::uint32_t first, const char* rows, std::uint32_t count);
// The descriptor of the journal of the unit that journals `d`'s writes (-1
// when none, or no entry written yet), open until the unit ends.
int unitJournalOf(Table::Impl& d);
// A table closes: the unit forgets its live object (and its kept locks).
void unitForget(Table::Impl& d);

// Puts `bytes` back as record `n` through the logged write path (change
// log, stamp), bypassing the unit. Rows past the count are left alone.
void restoreRecord(Table::Impl& d, std::uint32_t n, const char* bytes);
// Puts many records' parts back in one write, as restoreRecord would one
// after the other: one header lock, one change-log entry, one stamp, the
// rows re-keyed once. Parts outside the table or its records, and parts the
// rows hold already, are left out.
void restoreParts(Table::Impl& d, std::vector<RowChange>& parts);

}  // namespace orv::engine::detail
