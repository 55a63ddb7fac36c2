#include "files/file_locks.h"

#include <cerrno>

#include "files/file_errors.h"
#include "platform/clock.h"
#include "platform/signals.h"

namespace kelvndr {

namespace {

using E = ErrorNumber;

constexpr int firstPause = 1;
constexpr int longestPause = 25;
constexpr int noticeAfter = 500;  // ms

enum class Lock { hadAtOnce, hadAfterWaiting, none };

// How long a lock is waited for, counted from the first time one is
// refused: a run that has every lock at once reads no clock. The hooks of
// the wait are called around it, from the first refusal to the end.
class LockWait {
 public:
  explicit LockWait(const FileAccess& access)
      : milliseconds_(access.lockWaitMilliseconds), hooks_(access.lockWait) {}
  ~LockWait() {
    if (started_ && hooks_.ends != nullptr) hooks_.ends();
  }
  LockWait(const LockWait&) = delete;
  LockWait& operator=(const LockWait&) = delete;

  bool over() { return elapsed() >= milliseconds_; }

  // Between two tries: the notice once the wait is long enough to be seen,
  // then a pause.
  void pause(int milliseconds) {
    if (!noticed_ && hooks_.notice != nullptr && elapsed() >= noticeAfter) {
      noticed_ = true;
      hooks_.notice();
    }
    pauseMilliseconds(milliseconds);
  }

 private:
  long long elapsed() {
    const long long now = monotonicMilliseconds();
    if (!started_) {
      started_ = true;
      if (hooks_.begins != nullptr) hooks_.begins();
    }
    // A job stopped and continued waits its time again from there.
    if (continues_ != continuesSoFar()) {
      start_ = now;
      continues_ = continuesSoFar();
    }
    return now - start_;
  }

  int milliseconds_;
  LockWaitHooks hooks_;
  bool started_ = false;
  bool noticed_ = false;
  int continues_ = -1;
  long long start_ = 0;
};

// The flock lock that other runs see, then the record lock that programs
// locking by fcntl or lockf see, both without waiting. When the second is
// refused the first is let go: holding one while waiting for the other
// deadlocks against a program that takes them in the other order. A file
// system without record locks keeps the flock lock alone.
int tryBothLocks(host::FileSystem& fs, int fd, host::LockKind kind) {
  if (const int error = fs.tryLock(fd, kind); error != 0) return error;
  const int error = fs.tryRecordLock(fd, kind);
  if (error == 0 || error == ENOLCK || error == EOPNOTSUPP || error == EINVAL) return 0;
  (void)fs.unlock(fd);
  return error;
}

// Takes the lock, waiting while `wait` is not over. None when the file
// system has no locks: the file is then used without one.
Lock lockWithin(const FileAccess& access, int fd, host::LockKind kind, LockWait& wait) {
  int pause = firstPause;
  for (bool waited = false;; waited = true) {
    const int error = tryBothLocks(access.fileSystem, fd, kind);
    if (error == 0) return waited ? Lock::hadAfterWaiting : Lock::hadAtOnce;
    if (error == ENOLCK || error == EOPNOTSUPP) return Lock::none;
    if (error != EWOULDBLOCK) raiseTransferFailure(error);
    if (wait.over()) raiseLockNotHad();
    wait.pause(pause);
    pause = pause * 2 > longestPause ? longestPause : pause * 2;
  }
}

void checkRegular(const host::FileStatus& status) {
  if (status.kind == host::EntryKind::regular) return;
  if (status.kind == host::EntryKind::directory) raiseError(E::pathFileAccessError, EISDIR);
  raiseError(E::deviceUnavailable, Circumstance::notRegularFile);
}

}  // namespace

std::optional<LockedFile> openLockedIfThere(const FileAccess& access, const Text& path,
                                            host::Access mode, host::LockKind kind, Opening opening,
                                            const FileCheck& check) {
  host::FileSystem& fs = access.fileSystem;
  LockWait wait(access);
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
    const Lock lock = lockWithin(access, file.fd.get(), kind, wait);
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
      if (namedError != 0 || !host::sameFile(named, file.status)) {
        if (wait.over()) raiseLockNotHad();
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
  LockWait wait(access);
  LockedFile file;
  file.fd = std::move(fd);
  file.locked = lockWithin(access, file.fd.get(), host::LockKind::exclusive, wait) != Lock::none;
  if (const int error = fs.statusOf(file.fd.get(), file.status); error != 0) {
    raiseTransferFailure(error);
  }
  return file;
}

}  // namespace kelvndr
