// The clean-up registry: every change to a file that is under way, so that
// no way out of the program leaves one half made.
//
// A Replacement or an Append holds a CleanupEntry. Before it makes what
// would need undoing (a temporary file, bytes written over old ones) it
// arms the entry, which puts it on the one list; once the change is
// committed or rolled back it disarms it, which takes it off. An entry is
// whole before it is on the list, and its fields do not change while it is
// there.
//
// Two ways out walk the list:
//   - the error trap's: rollBackEverythingUnderWay() has each owner roll
//     its change back, through the file system it was made with;
//   - a fatal signal's: the first arming installs, once, a walk that the
//     signal handlers (platform/signals.h) run. It is async-signal-safe:
//     it undoes each entry with the host's raw calls, as the entry says
//     (remove a name; or write saved bytes back, cut the file to its old
//     size and sync it, then remove its journal), and touches nothing
//     else. A second signal that kills the run meanwhile leaves the
//     journal for the next run.
#pragma once

#include <atomic>
#include <csignal>
#include <cstddef>

#include "platform/host_files.h"

namespace kelvndr {

// What holds a change under way.
class ChangeUnderWay {
 public:
  // Undoes the change, if there is one; harmless when there is none. Never
  // raises, and leaves the owner's entry disarmed.
  virtual void rollback() noexcept = 0;

 protected:
  ~ChangeUnderWay() = default;
};

class CleanupEntry {
 public:
  explicit CleanupEntry(ChangeUnderWay& owner) : owner_(owner) {}
  ~CleanupEntry() { disarm(); }
  CleanupEntry(const CleanupEntry&) = delete;
  CleanupEntry& operator=(const CleanupEntry&) = delete;

  // Arms the entry: on a fatal signal the name `path` is removed. `path`
  // must stay as it is while the entry is armed.
  void armToRemove(const char* path);
  // Arms the entry: on a fatal signal the `count` bytes at `bytes` are
  // written back at `at` in the file open as `fd`, and the file is cut to
  // `size` bytes and synced; then, where every step held, the journal
  // `journal` (rewrite_journal.h), if one is given, is removed and its
  // folder `journalFolder` synced. The bytes and the paths must stay while
  // the entry is armed.
  void armToPutBack(int fd, const void* bytes, std::size_t count, host::FileOffset at,
                    host::FileOffset size, const char* journal = nullptr,
                    const char* journalFolder = nullptr);
  // Takes the entry off the list: nothing is undone for it any more.
  void disarm() noexcept;
  // Undoes what the entry is armed for through `fs`, then disarms it;
  // nothing when it is not armed. The journal is left to its owner. 0, or
  // the errno of the first step of a put-back that failed; the steps after
  // it are still tried.
  int undo(host::FileSystem& fs) noexcept;
  bool armed() const { return undo_ != nothing; }

 private:
  enum Undo : int { nothing, removeName, putBack };

  void enlist();
  void undoWithRawCalls() const noexcept;
  friend void rollBackEverythingUnderWay() noexcept;
  friend void undoEverythingOnFatalSignal();

  ChangeUnderWay& owner_;
  volatile std::sig_atomic_t undo_ = nothing;
  const char* path_ = nullptr;
  int fd_ = -1;
  const void* bytes_ = nullptr;
  std::size_t count_ = 0;
  host::FileOffset at_ = 0;
  host::FileOffset size_ = 0;
  const char* journal_ = nullptr;
  const char* journalFolder_ = nullptr;
  std::atomic<CleanupEntry*> next_{nullptr};
};

// The error trap's way out: every change still under way is rolled back by
// its owner.
void rollBackEverythingUnderWay() noexcept;

}  // namespace kelvndr
