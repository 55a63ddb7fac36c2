// What the file layer works through: the file system (the host's, or a test
// double) and how long a run waits for a lock. Made once by the program (and
// by each test) and handed to every part of the file layer that opens a
// file; nothing in the layer reaches the host another way.
#pragma once

#include "platform/host_files.h"

namespace kelvndr {

// What the program does while a lock is awaited, so that a person at a
// terminal knows why nothing happens and may still end or stop the run.
// Any of them may be left out.
struct LockWaitHooks {
  // A lock was refused and the wait begins; the wait ends, with the lock or
  // without it. In between the run may end by a signal at any time.
  void (*begins)() noexcept = nullptr;
  void (*ends)() noexcept = nullptr;
  // The lock has not come within about half a second and the wait goes
  // on; it may be called again by a later wait.
  void (*notice)() noexcept = nullptr;
};

struct FileAccess {
  host::FileSystem& fileSystem;
  // A lock not had within this gives 70; time stopped as a job is not
  // counted.
  int lockWaitMilliseconds;
  LockWaitHooks lockWait{};
};

}  // namespace kelvndr
