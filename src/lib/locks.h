#pragma once
// Lock waits. A writer of running figures takes the lock of what it changes
// and waits, showing the system's wait message every 2 seconds, until the
// other seat lets go. After a few seconds of waiting the seat is asked
// whether to go on waiting ("Retry") or to stop ("Cancel"); a cancelled
// wait takes no lock, and the caller then stops without writing anything.
// The scoped locks release only what they took: a lock the seat already
// held when they were made stays held, so a procedure never drops a lock its
// caller relies on.
#include <cstdint>
#include <string>

#include "engine/error.h"

namespace orv::engine {
class Table;
}

namespace orv {

class Session;

// The user stopped a lock wait. Thrown by the scoped locks, which have no
// result to return; derived from engine::EngineError so that the places that
// report engine errors report it too. Nothing has been written when it is
// thrown by a lock taken before the first write.
class LockCancelled : public engine::EngineError {
 public:
  using engine::EngineError::EngineError;
};

// How many 2-second waits pass before the seat is offered Cancel, and again
// after each "Retry".
inline constexpr int kWaitsBeforeCancel = 3;

// The question asked after those waits (buttons Retry and Cancel).
std::string lockWaitQuestion(const engine::Table& table);

// Waits for the lock of the whole table / of one record of it: tries once;
// while refused, shows "Please Wait File Locking" ("Please Wait Record
// Locking") in the ui's wait window for 2 seconds and tries again, asking
// every few waits whether to go on. True once the lock is held; false when
// the user cancelled (no lock taken).
[[nodiscard]] bool waitTableLock(Session& session, engine::Table& table);
[[nodiscard]] bool waitRecordLock(Session& session, engine::Table& table, std::uint32_t recno);

// The system's procedures on the current work area: false once the lock is
// held; true when the user cancelled the wait, after which the caller stops
// and writes nothing (it must not loop again). They never release. Throws
// engine::UsageError when no table is current.
[[nodiscard]] bool reclock(Session& session);
[[nodiscard]] bool filelock(Session& session);

// The table lock for a scope; released at its end only when this object
// took it. Taken while a unit of work (engine/unit.h) runs, it is handed to
// the unit and lasts until the unit commits or rolls back, so no seat reads
// the unit half done. Throws LockCancelled when the user cancels the wait.
class TableLock {
 public:
  TableLock(Session& session, engine::Table& table);
  ~TableLock();
  TableLock(TableLock&& other) noexcept;
  TableLock(const TableLock&) = delete;
  TableLock& operator=(const TableLock&) = delete;
  TableLock& operator=(TableLock&&) = delete;
  bool took() const { return table_ != nullptr; }

 private:
  engine::Table* table_ = nullptr;  // set when this object must release
};

// A record lock for a scope; same rules (a unit keeps it too).
class RecordLock {
 public:
  RecordLock(Session& session, engine::Table& table, std::uint32_t recno);
  ~RecordLock();
  RecordLock(RecordLock&& other) noexcept;
  RecordLock(const RecordLock&) = delete;
  RecordLock& operator=(const RecordLock&) = delete;
  RecordLock& operator=(RecordLock&&) = delete;
  bool took() const { return table_ != nullptr; }

 private:
  engine::Table* table_ = nullptr;
  std::uint32_t recno_ = 0;
};

}  // namespace orv
