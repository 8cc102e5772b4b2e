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
namespace orv::engine {

// Makes `step` (a name above, or nullptr for none) the one that kills this
// process. The text must outlive its use (a literal).
void setCrashStep(const char* step);

// Kills this process (SIGKILL) when `step` is the one set.
void crashStep(const char* step);

// Makes the table code behave as on a file system that cannot reserve
// space ahead (no posix_fallocate), as some network and FUSE file systems.
void simulateNoFallocate(bool on);
bool fallocateSimulatedAway();

}  // namespace orv::engine
