/*
 * Opens a file and waits for a lock on it, polling with growing pauses until a deadline.
 * openLocked refuses anything but a regular file, runs the caller's check before locking, and once
 * locked confirms that the path still leads to the same file, starting over if not. One deadline
 * covers every round. A failed open is returned as an errno; later failures close the handle and
 * raise.
 */
#include "services/file_locks.h"

#include <cerrno>

#include "platform/clock.h"

namespace kelvndr {

namespace {

using E = ErrorNumber;

constexpr int firstPause = 1;
constexpr int longestPause = 25;

// An inode number is unique only within its device, so both must match.
bool sameFile(const host::FileStatus& a, const host::FileStatus& b) {
  return a.device == b.device && a.inode == b.inode;
}

// Takes the lock, waiting until `deadline`. False when the file system has
// no locks: the file is then used without one.
bool lockUntil(host::FileSystem& fs, int fd, host::LockKind kind, long long deadline) {
  int pause = firstPause;
  for (;;) {
    const int error = fs.tryLock(fd, kind);
    if (error == 0) return true;
    if (error == ENOLCK || error == EOPNOTSUPP) return false;
    if (error != EWOULDBLOCK) {
      fs.closeHandle(fd);
      raiseError(transferFailure(error));
    }
    // Tested after an attempt, so even an expired deadline gets one try.
    if (monotonicMilliseconds() >= deadline) {
      fs.closeHandle(fd);
      raiseError(E::permissionDenied);
    }
    pauseMilliseconds(pause);
    // Pauses run 1, 2, 4, 8, 16, then stay at 25.
    pause = pause * 2 > longestPause ? longestPause : pause * 2;
  }
}

void checkRegular(host::FileSystem& fs, int fd, const host::FileStatus& status) {
  if (status.kind == host::EntryKind::regular) return;
  fs.closeHandle(fd);
  raiseError(status.kind == host::EntryKind::directory ? E::pathFileAccessError
                                                       : E::deviceUnavailable);
}

}  // namespace

int openLocked(host::FileSystem& fs, const Text& path, host::Access access, host::LockKind kind,
               Opening opening, LockedFile& file,
               const std::function<void(const host::FileStatus&)>& check) {
  const long long deadline = monotonicMilliseconds() + lockWaitMilliseconds;
  for (;;) {
    int fd = -1;
    const int error = fs.openExisting(path.c_str(), access, fd);
    if (error != 0) return error;
    host::FileStatus status;
    const int statusError = fs.statusOf(fd, status);
    if (statusError != 0) {
      fs.closeHandle(fd);
      raiseError(openRefusal(statusError, opening));
    }
    checkRegular(fs, fd, status);
    if (check) {
      try {
        // Runs before file is filled in, so a throw leaves the caller's record untouched.
        check(status);
      } catch (...) {
        fs.closeHandle(fd);
        throw;
      }
    }
    const bool locked = lockUntil(fs, fd, kind, deadline);
    if (locked) {
      // Replaced or removed while this run waited: take the file there now.
      host::FileStatus named;
      // The lock holds the opened inode, not the name, which may meanwhile lead to another file.
      const int namedError = fs.pathStatus(path.c_str(), named);
      if (namedError != 0 || !sameFile(named, status)) {
        fs.closeHandle(fd);
        if (monotonicMilliseconds() >= deadline) raiseError(E::permissionDenied);
        continue;
      }
      // What waiting may have changed.
      status.size = named.size;
    }
    file.fd = fd;
    file.status = status;
    file.locked = locked;
    return 0;
  }
}

// Takes over fd: on failure it is closed before the error is raised.
void lockCreated(host::FileSystem& fs, int fd, LockedFile& file) {
  const long long deadline = monotonicMilliseconds() + lockWaitMilliseconds;
  file.fd = fd;
  file.locked = lockUntil(fs, fd, host::LockKind::exclusive, deadline);
  const int error = fs.statusOf(fd, file.status);
  if (error != 0) {
    fs.closeHandle(fd);
    raiseError(transferFailure(error));
  }
}

}  // namespace kelvndr
