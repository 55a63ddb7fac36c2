// Runs that change a file take turns: advisory locks on the open file, each
// both an flock lock (which other runs take) and an open-file-description
// record lock (F_OFD_SETLK, which conflicts with the fcntl and lockf locks
// of other programs: delivery agents, Python, Samba), taken together on one
// descriptor without waiting, the first let go when the second is refused,
// and tried again within the wait. A file system without record locks keeps
// the flock lock alone. The same file is never locked on two descriptors of
// one run: a record lock on the second would conflict with the first. A
// lock ends with the process, so a killed run leaves none behind.
//
// A lock is on the file the name names when it is opened. A rewrite renames
// a new file over the name while it holds the lock on the old one, so once
// the lock is had, the name must still name the locked file; if not, the
// name is opened and locked again. A lock not had within the wait that
// FileAccess gives raises 70.
#pragma once

#include <functional>
#include <optional>

#include "base/vocabulary.h"
#include "files/file_access.h"
#include "files/file_errors.h"
#include "platform/host_files.h"

namespace kelvndr {

struct LockedFile {
  host::Descriptor fd;
  host::FileStatus status;  // of the file locked
  bool locked = false;      // false on a file system without locks
};

// What a caller checks of a file before it is locked (that no other file
// number has it open); it raises to refuse the file.
using FileCheck = std::function<void(const host::FileStatus&)>;

// Opens the regular file at `path` and locks it. Empty when there is no
// file there (ENOENT); every other failure raises: the open's number for
// `opening`, 75 for a directory, 68 for anything else that is not a regular
// file, 70 when the lock is not had in time. `check` sees the file's status
// before the lock is taken.
std::optional<LockedFile> openLockedIfThere(const FileAccess& access, const Text& path,
                                            host::Access mode, host::LockKind kind, Opening opening,
                                            const FileCheck& check = nullptr);

// Locks a file just created, which no name other than its own can reach yet
// but which another run may have opened since.
LockedFile lockCreated(const FileAccess& access, host::Descriptor fd);

}  // namespace kelvndr
