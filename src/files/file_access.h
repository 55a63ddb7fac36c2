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
};

}  // namespace kelvndr
