#pragma once
// A unit of work: several writes to the tables of one company folder that
// become durable together or are undone, whatever ends the seat.
//
// While a Unit is current on a thread, every write of that thread to a file
// table inside the unit's folder (append, replace, delete, recall) first
// writes what undoes it to the seat's rollback journal: the before-image of
// a record it changes, the number (and a hash of the bytes) of a row it
// appends. The journal is a file of its own in `<folder>/journal/`, locked
// by its seat for as long as the unit runs; it is synced before the unit's
// first change. Commit syncs the tables written, marks the journal done,
// syncs it and removes it. A Unit destroyed without commit rolls back.
//
// A seat that dies leaves its journal behind with its lock gone (the kernel
// drops a dead process's locks). recoverUnits() finds such journals and
// rolls them back under the tables' locks, through the tables' own write
// paths, so their index tags are brought up to date as for any change.
// Every Unit recovers its folder when it begins, and so does the company's
// opening: a seat never reads the half of a dead seat's unit.
//
// Locks a unit needs are taken before its first read of the rows it
// changes and handed to the unit (keepTableLock / keepRecordLock), which
// releases them only after commit or rollback, so no other seat reads a
// half-done unit under a lock either.
//
// A Unit begun while another is current on the thread joins it, as a save
// point: its commit does nothing (the outer one commits); its rollback, or
// its destruction by an exception, undoes what was written since it began
// and leaves the outer unit's earlier writes to the outer unit.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace orv::engine {

class Table;

class Unit {
 public:
  // The unit of the folder that holds `table` (the company's folder).
  explicit Unit(const Table& table);
  explicit Unit(const std::string& folder);
  ~Unit();
  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;

  // Makes every write durable and ends the unit. Throws FileError when a
  // table cannot be synced (the unit is then rolled back).
  void commit();
  // Undoes every write of the unit so far and ends it.
  void rollback();
  // Whether the unit is still running (neither committed nor rolled back).
  bool running() const;
  // Whether some of the unit's writes were undone since it began (by a
  // part that joined it and rolled back, as a refused posting does).
  bool undone() const;
  // Whether this object joined an outer unit of the same thread.
  bool joined() const { return joined_; }

  // Releases this table's table lock (or one record lock) when the unit
  // ends; the caller has taken it. A lock already held is left alone.
  void keepTableLock(Table& table);
  void keepRecordLock(Table& table, std::uint32_t recno);

  // Syncs (fdatasync) made so far by the unit: journal and tables.
  std::uint64_t syncs() const;
  const std::string& folder() const;

  // The unit current on this thread, nullptr when none.
  static Unit* current();

  struct State;

 private:
  std::unique_ptr<State> own_;
  bool joined_ = false;
  bool committedJoined_ = false;
  int uncaught_ = 0;
  std::size_t mark_ = 0;  // a joined unit's first entry in the journal
  State& state() const;
};

// Rolls back every journal in `folder` whose seat is gone. Returns how many
// were rolled back. A journal whose tables stay locked by another seat is
// left for a later call (counted in `waiting` when given).
int recoverUnits(const std::string& folder, int* waiting = nullptr);

// Whether byte-range locks on `folder`'s file system exclude one opener
// from another, as seats sharing the folder need (a network share without
// POSIX locks does not): "" when they do, otherwise the reason, naming the
// folder. Makes the journal folder if missing.
std::string lockProblem(const std::string& folder);

// The folder a unit of `table` journals in ("" for a cursor).
std::string unitFolderOf(const Table& table);

}  // namespace orv::engine
