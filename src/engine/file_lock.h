#pragma once
// Byte-range locks between processes: Linux open-file-description locks
// (F_OFD_SETLK). They belong to one open file, not to the process, so two
// Table objects in one process exclude each other, closing one file never
// drops another's locks, and a dead process's locks vanish with its files.
//
// The lock bytes lie far beyond any table's data (locks need no data there):
//   kOpenByte    read lock held by every shared opener for as long as the
//                table is open; write lock held by an exclusive opener.
//   kHeaderByte  write lock held while a writer appends a record, writes a
//                memo or advances the change stamp.
//   kRecordBase + n   write lock of record n; a table lock is a write lock
//                over the whole record range, so it conflicts with every
//                record lock and table lock held through another open file.
#include <sys/types.h>

#include <cstdint>

namespace orv::engine {

inline constexpr off_t kLockBase = off_t{1} << 40;
inline constexpr off_t kOpenByte = kLockBase;
inline constexpr off_t kHeaderByte = kLockBase + 1;
inline constexpr off_t kRecordBase = kLockBase + 16;
inline constexpr off_t kRecordRange = off_t{1} << 33;

enum class LockKind { Read, Write };

// Takes the lock without waiting; false when another open file holds a
// conflicting one. Throws FileError for a failure of the lock call itself.
bool tryLockRange(int fd, off_t start, off_t length, LockKind kind);
// Waits for the lock (used only for the short header lock).
void lockRange(int fd, off_t start, off_t length, LockKind kind);
void unlockRange(int fd, off_t start, off_t length);

}  // namespace orv::engine
