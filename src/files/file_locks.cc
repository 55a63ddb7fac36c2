#include "files/file_locks.h"

#include <cerrno>

#include "platform/clock.h"

namespace kelvndr {

namespace {

using E = ErrorNumber;

constexpr int firstPause = 1;
constexpr int longestPause = 25;
constexpr int noticeAfter = 500;  // ms

bool sameFile(const host::FileStatus& a, const host::FileStatus& b) {
  return a.device == b.device && a.inode == b.inode;
}

enum class Lock { hadAtOnce, hadAfterWaiting, none };

// Takes the lock, waiting until `deadline`. None when the file system has
// no locks: the file is then used without one.
Lock lockUntil(const FileAccess& access, int fd, host::LockKind kind, long long deadline) {
  const long long noticeAt = deadline - access.lockWaitMilliseconds + noticeAfter;
  bool noticed = access.lockWaitNotice == nullptr;
  int pause = firstPause;
  for (bool waited = false;; waited = true) {
    const int error = access.fileSystem.tryLock(fd, kind);
    if (error == 0) return waited ? Lock::hadAfterWaiting : Lock::hadAtOnce;
    if (error == ENOLCK || error == EOPNOTSUPP) return Lock::none;
    if (error != EWOULDBLOCK) raiseTransferFailure(error);
    if (monotonicMilliseconds() >= deadline)
      raiseError(E::permissionDenied, Circumstance::lockNotHad);
    if (!noticed && monotonicMilliseconds() >= noticeAt) {
      noticed = true;
      access.lockWaitNotice();
    }
    pauseMilliseconds(pause);
    pause = pause * 2 > longestPause ? longestPause : pause * 2;
  }
}

void checkRegular(const host::FileStatus& status) {
  if (status.kind == host::EntryKind::regular) return;
  if (status.kind == host::EntryKind::directory) raiseError(E::pathFileAccessError, EISDIR);
  raiseError(E::deviceUnavailable);
}

}  // namespace

std::optional<LockedFile> openLockedIfThere(const FileAccess& access, const Text& path,
                                            host::Access mode, host::LockKind kind, Opening opening,
                                            const FileCheck& check) {
  host::FileSystem& fs = access.fileSystem;
  const long long deadline = monotonicMilliseconds() + access.lockWaitMilliseconds;
  for (;;) {
    LockedFile file;
    const int error = fs.openExisting(path.c_str(), mode, file.fd);
    if (error == ENOENT) return std::nullopt;
    if (error != 0) raiseOpenRefusal(error, opening);
    if (const int statusError = fs.statusOf(file.fd.get(), file.status); statusError != 0) {
      raiseOpenRefusal(statusError, opening);
    }
    checkRegular(file.status);
    if (check) check(file.status);
    const Lock lock = lockUntil(access, file.fd.get(), kind, deadline);
    file.locked = lock != Lock::none;
    // Replaced or removed while this run waited, or between its opening and
    // its lock: take the file there now. A reader that had its lock at once
    // has one state of the file all the same, and a rewrite checks that
    // state again before it replaces anything.
    const bool mayBeStale = lock == Lock::hadAfterWaiting ||
                            (lock == Lock::hadAtOnce && kind == host::LockKind::exclusive);
    if (mayBeStale) {
      host::FileStatus named;
      const int namedError = fs.pathStatus(path.c_str(), named);
      if (namedError != 0 || !sameFile(named, file.status)) {
        if (monotonicMilliseconds() >= deadline)
          raiseError(E::permissionDenied, Circumstance::lockNotHad);
        continue;
      }
      // What waiting may have changed.
      file.status.size = named.size;
    }
    return file;
  }
}

LockedFile lockCreated(const FileAccess& access, host::Descriptor fd) {
  host::FileSystem& fs = access.fileSystem;
  const long long deadline = monotonicMilliseconds() + access.lockWaitMilliseconds;
  LockedFile file;
  file.fd = std::move(fd);
  file.locked = lockUntil(access, file.fd.get(), host::LockKind::exclusive, deadline) != Lock::none;
  if (const int error = fs.statusOf(file.fd.get(), file.status); error != 0) {
    raiseTransferFailure(error);
  }
  return file;
}

}  // namespace kelvndr
