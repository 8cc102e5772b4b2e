/*
 * Locks, tries and unlocks byte ranges through one fcntl loop that the three public calls share;
 * they differ only in the lock type and in whether the command waits.
 */
#include "engine/file_lock.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "engine/error.h"

namespace orv::engine {
namespace {

bool setLock(int fd, off_t start, off_t length, short type, int command) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  fl.l_pid = 0;  // required for OFD locks
  for (;;) {
    if (::fcntl(fd, command, &fl) == 0) return true;
    // A signal can interrupt the call before the lock is granted, so it is made again.
    if (errno == EINTR) continue;
    // Either code reports a conflicting lock held elsewhere, which is an answer for the caller and
    // not an error.
    if (errno == EAGAIN || errno == EACCES) return false;
    throw FileError(std::string("lock call failed: ") + std::strerror(errno));
  }
}

}  // namespace

bool tryLockRange(int fd, off_t start, off_t length, LockKind kind) {
  return setLock(fd, start, length, kind == LockKind::Write ? F_WRLCK : F_RDLCK, F_OFD_SETLK);
}

void lockRange(int fd, off_t start, off_t length, LockKind kind) {
  setLock(fd, start, length, kind == LockKind::Write ? F_WRLCK : F_RDLCK, F_OFD_SETLKW);
}

void unlockRange(int fd, off_t start, off_t length) { setLock(fd, start, length, F_UNLCK, F_OFD_SETLK); }

}  // namespace orv::engine
