#include "files/file_locks.h"

#include <cerrno>

#include "platform/clock.h"

namespace kelvndr {

namespace {

using E = ErrorNumber;

constexpr int firstPause = 1;
constexpr int longestPause = 25;

bool sameFile(const host::FileStatus& a, const host::FileStatus& b) {
  return a.device == b.device && a.inode == b.inode;
}

enum class Lock { hadAtOnce, hadAfterWaiting, none };

// Takes the lock, waiting until `deadline`. None when the file system has
// no locks: the file is then used without one.
Lock lockUntil(host::FileSystem& fs, int fd, host::LockKind kind, long long deadline) {
  int pause = firstPause;
  for (bool waited = false;; waited = true) {
    const int error = fs.tryLock(fd, kind);
    if (error == 0) return waited ? Lock::hadAfterWaiting : Lock::hadAtOnce;
    if (error == ENOLCK || error == EOPNOTSUPP) return Lock::none;
    if (error != EWOULDBLOCK) {
      fs.closeHandle(fd);
      raiseTransferFailure(error);
    }
    if (monotonicMilliseconds() >= deadline) {
      fs.closeHandle(fd);
      raiseError(E::permissionDenied);
    }
    pauseMilliseconds(pause);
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
      raiseOpenRefusal(statusError, opening);
    }
    checkRegular(fs, fd, status);
    if (check) {
      try {
        check(status);
      } catch (...) {
        fs.closeHandle(fd);
        throw;
      }
    }
    const Lock lock = lockUntil(fs, fd, kind, deadline);
    const bool locked = lock != Lock::none;
    // Replaced or removed while this run waited, or between its opening and
    // its lock: take the file there now. A reader that had its lock at once
    // has one state of the file all the same, and a rewrite checks that
    // state again before it replaces anything.
    const bool mayBeStale = lock == Lock::hadAfterWaiting ||
                            (lock == Lock::hadAtOnce && kind == host::LockKind::exclusive);
    if (mayBeStale) {
      host::FileStatus named;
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

void lockCreated(host::FileSystem& fs, int fd, LockedFile& file) {
  const long long deadline = monotonicMilliseconds() + lockWaitMilliseconds;
  file.fd = fd;
  file.locked = lockUntil(fs, fd, host::LockKind::exclusive, deadline) != Lock::none;
  const int error = fs.statusOf(fd, file.status);
  if (error != 0) {
    fs.closeHandle(fd);
    raiseTransferFailure(error);
  }
}

}  // namespace kelvndr
