// What the file layer works through: the file system (the host's, or a test
// double) and how long a run waits for a lock. Made once by the program (and
// by each test) and handed to every part of the file layer that opens a
// file; nothing in the layer reaches the host another way.
#pragma once

#include "platform/host_files.h"

namespace kelvndr {

struct FileAccess {
  host::FileSystem& fileSystem;
  // A lock not had within this gives 70.
  int lockWaitMilliseconds;
  // Called when a lock has not come within about half a second and the
  // wait goes on, so that the program can tell a person why nothing
  // happens; it may be called again by a later wait. Must not raise.
  void (*lockWaitNotice)() noexcept = nullptr;
};

}  // namespace kelvndr
