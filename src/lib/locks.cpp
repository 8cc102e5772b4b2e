#include "lib/locks.h"

#include "engine/table.h"
#include "engine/workspace.h"
#include "lib/session.h"

namespace orv {

namespace {

constexpr double kWaitSeconds = 2;

template <class Try>
void waitFor(Session& session, const char* message, Try tryLock) {
  if (tryLock()) return;
  for (;;) {
    if (tryLock()) return;
    session.ui().wait(message, kWaitSeconds);
  }
}

}  // namespace

void waitTableLock(Session& session, engine::Table& table) {
  waitFor(session, "Please Wait File Locking", [&] { return table.tryLockTable(); });
}

void waitRecordLock(Session& session, engine::Table& table, std::uint32_t recno) {
  waitFor(session, "Please Wait Record Locking", [&] { return table.tryLockRecord(recno); });
}

bool reclock(Session& session) {
  engine::Table& t = session.workspace().currentTable();
  waitRecordLock(session, t, t.recno());
  return false;
}

bool filelock(Session& session) {
  waitTableLock(session, session.workspace().currentTable());
  return false;
}

TableLock::TableLock(Session& session, engine::Table& table) {
  if (table.inMemory() || table.holdsTableLock()) return;
  waitTableLock(session, table);
  table_ = &table;
}

TableLock::~TableLock() {
  if (table_ != nullptr) table_->unlockTable();
}

TableLock::TableLock(TableLock&& other) noexcept : table_(other.table_) { other.table_ = nullptr; }

RecordLock::RecordLock(Session& session, engine::Table& table, std::uint32_t recno) : recno_(recno) {
  if (table.inMemory() || table.holdsRecordLock(recno) || table.holdsTableLock()) return;
  waitRecordLock(session, table, recno);
  table_ = &table;
}

RecordLock::~RecordLock() {
  if (table_ != nullptr) table_->unlockRecord(recno_);
}

RecordLock::RecordLock(RecordLock&& other) noexcept : table_(other.table_), recno_(other.recno_) {
  other.table_ = nullptr;
}

}  // namespace orv
