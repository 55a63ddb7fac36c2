#include "files/cleanup_registry.h"

#include "platform/signals.h"

namespace kelvndr {

namespace {

// The armed entries, the newest first.
std::atomic<CleanupEntry*> underWay{nullptr};
bool signalWalkInstalled = false;

}  // namespace

// Run by the fatal-signal handlers: async-signal-safe.
void undoEverythingOnFatalSignal() {
  for (const CleanupEntry* e = underWay.load(); e != nullptr; e = e->next_.load()) {
    e->undoWithRawCalls();
  }
}

void CleanupEntry::undoWithRawCalls() const noexcept {
  switch (undo_) {
    case removeName:
      host::removeFileNow(path_);
      return;
    case putBack: {
      // The journal goes only once the old bytes are back and synced.
      int failed = count_ > 0 ? host::writeAtNow(fd_, bytes_, count_, at_) : 0;
      failed |= host::truncateNow(fd_, size_);
      failed |= host::syncNow(fd_);
      if (failed == 0 && journal_ != nullptr) host::removeAndSyncNow(journal_, journalFolder_);
      return;
    }
    default:
      return;
  }
}

int CleanupEntry::undo(host::FileSystem& fs) noexcept {
  int failed = 0;
  const auto step = [&failed](int error) {
    if (failed == 0) failed = error;
  };
  switch (undo_) {
    case removeName:
      (void)fs.removeFile(path_);
      break;
    case putBack:
      if (count_ > 0) step(fs.writeAt(fd_, bytes_, count_, at_));
      step(fs.cutTo(fd_, size_));
      step(fs.syncFile(fd_));
      break;
    default:
      break;
  }
  disarm();
  return failed;
}

void CleanupEntry::armToRemove(const char* path) {
  disarm();
  path_ = path;
  undo_ = removeName;
  enlist();
}

void CleanupEntry::armToPutBack(int fd, const void* bytes, std::size_t count, host::FileOffset at,
                                host::FileOffset size, const char* journal,
                                const char* journalFolder) {
  disarm();
  journal_ = journal;
  journalFolder_ = journalFolder;
  fd_ = fd;
  bytes_ = bytes;
  count_ = count;
  at_ = at;
  size_ = size;
  undo_ = putBack;
  enlist();
}

void CleanupEntry::enlist() {
  if (!signalWalkInstalled) {
    setSignalCleanup(undoEverythingOnFatalSignal);
    signalWalkInstalled = true;
  }
  next_.store(underWay.load());
  // The entry is whole before a signal handler can reach it: the stores
  // are sequentially consistent, and the handler runs in this thread.
  underWay.store(this);
}

void CleanupEntry::disarm() noexcept {
  if (undo_ == nothing) return;
  for (std::atomic<CleanupEntry*>* link = &underWay; link->load() != nullptr;
       link = &link->load()->next_) {
    if (link->load() == this) {
      link->store(next_.load());
      break;
    }
  }
  undo_ = nothing;
}

void rollBackEverythingUnderWay() noexcept {
  while (CleanupEntry* e = underWay.load()) {
    e->owner_.rollback();
    // An owner always disarms; the walk ends all the same if one did not.
    e->disarm();
  }
}

}  // namespace kelvndr
