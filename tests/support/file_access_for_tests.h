// The file access the unit tests hand to the file layer: the host's file
// system, or a double, with a lock wait short enough for a test.
#pragma once

#include <utility>

#include "files/file_access.h"
#include "platform/host_files.h"

namespace kelvndr::testing {

inline constexpr int testLockWaitMilliseconds = 1500;

// The journals of rewrites in place go through `journals` (the host's
// when not given), so that a double's count of the file's own calls is
// that of the file alone.
inline FileAccess accessThrough(host::FileSystem& fs, host::FileSystem* journals = nullptr,
                                Text stateFolder = {}) {
  FileAccess access{fs, testLockWaitMilliseconds};
  access.journals.fileSystem = journals != nullptr ? journals : &host::realFileSystem();
  access.journals.stateFolder = std::move(stateFolder);
  return access;
}

inline FileAccess hostAccess() {
  return accessThrough(host::realFileSystem());
}

}  // namespace kelvndr::testing
