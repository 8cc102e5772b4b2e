/*
 * Turns the engine's single-try locks into waits the user can end, and wraps them in objects that
 * release at the end of a scope. Both wait functions run the same loop and differ in the lock they
 * try. The scoped locks call them and throw on Cancel, while reclock and filelock return the
 * outcome inverted. During a unit of work the lock goes to the unit, and the object has nothing
 * left to release.
 */
#include "lib/locks.h"

#include <filesystem>

#include "engine/table.h"
#include "engine/unit.h"
#include "engine/workspace.h"
#include "lib/session.h"

namespace orv {

namespace {

constexpr double kWaitSeconds = 2;

// The first tries show nothing. With kWaitsBeforeCancel at 3 the question comes after the 3rd, 6th
// and 9th wait, so after about 6 seconds of waiting each time.
template <class Try>
bool waitFor(Session& session, const engine::Table& table, const char* message, Try tryLock) {
  if (tryLock()) return true;
  for (int waits = 0;; ++waits) {
    if (tryLock()) return true;
    if (waits > 0 && waits % kWaitsBeforeCancel == 0) {
      // Asked with no lock of this wait held; the caller holds only what it
      // took before, in the fixed order.
      const MsgAnswer answer = session.ui().message(lockWaitQuestion(table), message,
                                                    MsgIcon::Question, MsgButtons::RetryCancel, 1);
      if (answer == MsgAnswer::Cancel) return false;
      // The question may have stood open for long, so Retry tries at once before waiting again.
      if (tryLock()) return true;
    }
    session.ui().wait(message, kWaitSeconds);
  }
}

}  // namespace

std::string lockWaitQuestion(const engine::Table& table) {
  const std::string name = table.path().empty()
                               ? table.name()
                               : std::filesystem::path(table.path()).filename().string();
  return "Another seat is using " + name +
         ". Retry to go on waiting, or Cancel to stop without saving anything.";
}

bool waitTableLock(Session& session, engine::Table& table) {
  return waitFor(session, table, "Please Wait File Locking", [&] { return table.tryLockTable(); });
}

bool waitRecordLock(Session& session, engine::Table& table, std::uint32_t recno) {
  return waitFor(session, table, "Please Wait Record Locking",
                 [&] { return table.tryLockRecord(recno); });
}

bool reclock(Session& session) {
  engine::Table& t = session.workspace().currentTable();
  return !waitRecordLock(session, t, t.recno());
}

bool filelock(Session& session) {
  return !waitTableLock(session, session.workspace().currentTable());
}

TableLock::TableLock(Session& session, engine::Table& table) {
  // Leaving table_ null here is what keeps the destructor from dropping a lock that was already
  // held.
  if (table.inMemory() || table.holdsTableLock()) return;
  if (!waitTableLock(session, table))
    throw LockCancelled("the wait for the lock of " + table.path() + " was cancelled");
  // Inside a unit of work the lock lasts until the unit commits or rolls back.
  if (engine::Unit* unit = engine::Unit::current()) unit->keepTableLock(table);
  else table_ = &table;
}

TableLock::~TableLock() {
  if (table_ != nullptr) table_->unlockTable();
}

// The source is emptied so that one object alone releases the lock.
TableLock::TableLock(TableLock&& other) noexcept : table_(other.table_) { other.table_ = nullptr; }

RecordLock::RecordLock(Session& session, engine::Table& table, std::uint32_t recno) : recno_(recno) {
  // A held table lock stands for the locks of its records, so none is taken on top of it.
  if (table.inMemory() || table.holdsRecordLock(recno) || table.holdsTableLock()) return;
  if (!waitRecordLock(session, table, recno))
    throw LockCancelled("the wait for the lock of record " + std::to_string(recno) + " of " +
                        table.path() + " was cancelled");
  if (engine::Unit* unit = engine::Unit::current()) unit->keepRecordLock(table, recno);
  else table_ = &table;
}

RecordLock::~RecordLock() {
  // Uses the number kept at construction, so the table may have moved to another record meanwhile.
  if (table_ != nullptr) table_->unlockRecord(recno_);
}

RecordLock::RecordLock(RecordLock&& other) noexcept : table_(other.table_), recno_(other.recno_) {
  other.table_ = nullptr;
}

}  // namespace orv
