// Record and table locks between seats (byte ranges of the table file).
#include "engine/file_lock.h"
#include "engine/table_impl.h"

namespace orv::engine {

bool Table::tryLockRecord() {
  // Syncing first matters because it can move a position past the last row to eof, where there is
  // no record to lock.
  d_->sync();
  if (d_->atEof) return false;
  return tryLockRecord(d_->recno);
}

bool Table::tryLockRecord(std::uint32_t recno) {
  Impl& d = *d_;
  if (d.memory || d.exclusiveUse) return true;
  // The table lock already covers this record's byte, so only the number is noted; unlockTable
  // then keeps that byte locked.
  if (d.tableLock || d.recordLocks.count(recno)) {
    d.recordLocks.insert(recno);
    d.syncNow();
    return true;
  }
  if (!tryLockRange(d.fd, kRecordBase + recno, 1, LockKind::Write)) return false;
  d.recordLocks.insert(recno);
  d.syncNow();  // the record as it is now, after whatever the last holder wrote
  return true;
}

bool Table::tryLockTable() {
  Impl& d = *d_;
  if (d.memory || d.exclusiveUse) return true;
  if (d.tableLock) return true;
  if (!tryLockRange(d.fd, kRecordBase, kRecordRange, LockKind::Write)) return false;
  d.tableLock = true;
  d.syncNow();
  return true;
}

void Table::unlockRecord(std::uint32_t recno) {
  Impl& d = *d_;
  // Under a table lock only the note goes; the byte stays locked until unlockTable, which no
  // longer skips it.
  if (!d.recordLocks.erase(recno)) return;
  if (d.memory || d.exclusiveUse || d.tableLock) return;
  unlockRange(d.fd, kRecordBase + recno, 1);
}

void Table::unlockTable() {
  Impl& d = *d_;
  if (!d.tableLock) return;
  d.tableLock = false;
  if (d.memory || d.exclusiveUse) return;
  // Release the range around the record locks still held, never those.
  off_t from = kRecordBase;
  // The set iterates in ascending order, so each pass frees the gap before the next held record.
  // With 3 and 7 held, offsets 0-2 and 4-6 go here, and 8 onward after the loop.
  for (std::uint32_t r : d.recordLocks) {
    off_t at = kRecordBase + r;
    if (at > from) unlockRange(d.fd, from, at - from);
    from = at + 1;
  }
  off_t end = kRecordBase + kRecordRange;
  if (end > from) unlockRange(d.fd, from, end - from);
}

void Table::unlockAll() {
  Impl& d = *d_;
  bool any = d.tableLock || !d.recordLocks.empty();
  d.tableLock = false;
  d.recordLocks.clear();
  // One call frees table and record locks alike, since both lie in this range.
  if (any && !d.memory && !d.exclusiveUse) unlockRange(d.fd, kRecordBase, kRecordRange);
}

bool Table::holdsTableLock() const { return d_->tableLock || d_->exclusiveUse || d_->memory; }
bool Table::holdsRecordLock(std::uint32_t recno) const {
  return d_->tableLock || d_->exclusiveUse || d_->memory || d_->recordLocks.count(recno) > 0;
}
}  // namespace orv::engine
