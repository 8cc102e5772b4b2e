#pragma once
// Lock waits. A writer of running figures takes the lock of what it changes
// and waits, showing the system's wait message every 2 seconds, until the
// other seat lets go. The wait has no limit. The scoped locks release only
// what they took: a lock the seat already held when they were made stays
// held, so a procedure never drops a lock its caller relies on.
#include <cstdint>

namespace orv::engine {
class Table;
}

namespace orv {

class Session;

// Waits for the lock of the whole table / of one record of it: tries once;
// while refused, shows "Please Wait File Locking" ("Please Wait Record
// Locking") in the ui's wait window for 2 seconds and tries again.
void waitTableLock(Session& session, engine::Table& table);
void waitRecordLock(Session& session, engine::Table& table, std::uint32_t recno);

// The system's procedures on the current work area: they return once the
// lock is held, with false, meaning "held" (callers loop while true). They
// never release. Throws engine::UsageError when no table is current.
bool reclock(Session& session);
bool filelock(Session& session);

// The table lock for a scope; released at its end only when this object
// took it.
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

// A record lock for a scope; same rule.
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
