// Runs that change a file take turns: advisory locks (flock) on the open
// file. A lock ends with the process, so a killed run leaves none behind.
//
// A lock is on the file the name names when it is opened. A rewrite renames
// a new file over the name while it holds the lock on the old one, so once
// the lock is had, the name must still name the locked file; if not, the
// name is opened and locked again.
#pragma once

#include <functional>

#include "base/vocabulary.h"
#include "files/file_errors.h"
#include "platform/host_files.h"

namespace kelvndr {

// How long a run waits for a lock before it gives up with 70. The program
// waits 10 seconds; a build for the tests may set another limit.
extern const int lockWaitMilliseconds;

struct LockedFile {
  int fd = -1;
  host::FileStatus status;  // of the file locked
  bool locked = false;      // false on a file system without locks
};

// Opens the regular file at `path` and locks it. Gives the errno of the
// open when the file cannot be opened at all (ENOENT: it is not there);
// raises for anything that is not a regular file (75 for a directory, 68
// otherwise), and 70 when the lock is not had in time. `check` sees the
// file's status before the lock is taken.
int openLocked(host::FileSystem& fs, const Text& path, host::Access access, host::LockKind kind,
               Opening opening, LockedFile& file,
               const std::function<void(const host::FileStatus&)>& check = nullptr);

// Locks a file just created, which no name other than `path` can reach yet
// but which another run may have opened since.
void lockCreated(host::FileSystem& fs, int fd, LockedFile& file);

}  // namespace kelvndr
