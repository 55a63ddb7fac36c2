// The safe rewrite: a file opened for writing is written to a new file in
// the same directory, which is synced and renamed over the old one when it
// is closed, and then the directory is synced. Until the rename, a failure or
// a fatal signal drops the new file and the old one stays as it was.
#pragma once

#include "files/file_locks.h"
#include "files/line_files.h"
#include "files/open_file.h"

namespace kelvndr {

// Whether the locked file is still exactly the state `snapshot` was taken
// of: the same file, holding the same bytes.
bool stillAsRead(const LockedFile& file, const FileSnapshot& snapshot);

// Makes the new file beside f.path; lines will end as `ends` says.
void startRewrite(OpenFile& f, LineEnds ends);

// Writes out what is pending, syncs, renames into place, syncs the directory.
void finishRewrite(OpenFile& f);

// Drops the new file. Async-signal-safe: the fatal-signal clean-up uses it.
void undoRewrite(OpenFile& f);

}  // namespace kelvndr
