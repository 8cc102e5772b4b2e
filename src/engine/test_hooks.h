#pragma once
// Hooks for tests of the engine's crash and failure paths. Each costs one
// test of a flag where it sits when unset.
//
// Crash steps: named places inside the write paths at which a test can end
// the process as a kill or a power cut would (SIGKILL: no destructor, no
// flush; the kernel drops the locks).
//   "replace:logged"   the change-log entry is written, the record not yet
//   "replace:written"  the record is written, the change stamp not yet
//   "pack:written"     the packed copy is complete and synced, not renamed in
//   "pack:renamed"     renamed in, the index not yet rewritten
//   "append:journalled" a unit's journal holds the append, the row not yet written
//   "append:written"   the row is written, the header does not count it yet
//   "unit:journalled"  a unit's journal entry is written, its change not yet made
//   "unit:commit"      a unit commits: its writes made, the tables not yet synced
//   "unit:synced"      the tables are synced, the journal not yet marked done
//   "unit:marked"      the journal is marked done, not yet removed
//   "unit:rollback"    a unit rolls back, nothing undone yet
//   "unit:recovering"  a recovery has undone one table of a dead seat's unit
namespace orv::engine {

// Makes `step` (a name above, or nullptr for none) the one that kills this
// process, at its `nth` arrival there (1 = the first). The text must
// outlive its use (a literal).
void setCrashStep(const char* step, int nth = 1);
// Kills this process at the `nth` arrival at any named step (0: never), for
// loops that kill at random places.
void setCrashAtAnyStep(long nth);
// The arrivals left before that kill (for counting a call's steps).
long crashStepsLeft();

// Kills this process (SIGKILL) when `step` is the one set.
void crashStep(const char* step);

// Makes the table code behave as on a file system that cannot reserve
// space ahead (no posix_fallocate), as some network and FUSE file systems.
void simulateNoFallocate(bool on);
// Makes the lock test of a folder (lockProblem) find locks that do not
// exclude another opener, as on a share mounted without byte-range locks.
void simulateLocklessShare(bool on);
bool locklessShareSimulated();
bool fallocateSimulatedAway();

}  // namespace orv::engine
