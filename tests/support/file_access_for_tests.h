// The file access the unit tests hand to the file layer: the host's file
// system, or a double, with a lock wait short enough for a test.
#pragma once

#include "files/file_access.h"
#include "platform/host_files.h"

namespace kelvndr::testing {

inline constexpr int testLockWaitMilliseconds = 1500;

inline FileAccess accessThrough(host::FileSystem& fs) {
  return FileAccess{fs, testLockWaitMilliseconds};
}

inline FileAccess hostAccess() {
  return accessThrough(host::realFileSystem());
}

}  // namespace kelvndr::testing
