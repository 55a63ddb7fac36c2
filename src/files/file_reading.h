// A reading: one state of a file, taken under a shared lock, so that a run
// rewriting it is never seen half-way.
//
// Calling sequence
//   1. Make the FileReading on a host path (links followed): it opens the
//      file and takes the shared lock. Where a rewrite journal of the file
//      is found (rewrite_journal.h), the interrupted rewrite is settled
//      first, under the file's exclusive lock.
//   2. takeSnapshot(): every byte is read (a file larger than the most that
//      is read, as far as that and one byte more), and the file and its
//      lock are let go. The snapshot is what the lines come from, and what
//      a rewrite checks the file against (replacement.h).
//
// Errors
//   Opening raises the number of an opening for reading (53 when the file
//   is not there; 75 a directory; 68 anything else that is no regular file;
//   70 the lock not had in time; 75 the journal of an interrupted rewrite
//   left, for a file written since), or of a name's checks and lookup
//   (file_names.h); reading raises the number of a transfer.
#pragma once

#include "base/vocabulary.h"
#include "files/file_access.h"
#include "files/file_locks.h"
#include "files/file_names.h"
#include "files/file_snapshot.h"

namespace kelvndr {

class FileReading {
 public:
  // `check` is given the file's status before it is locked.
  FileReading(const FileAccess& access, Text path, const FileCheck& check = nullptr);
  // The file that `name` names (file_names.h).
  FileReading(const FileAccess& access, const GivenName& name);

  // The file's status when it was opened.
  const host::FileStatus& status() const { return file_.status; }

  // Reads the file and lets it go; once only.
  FileSnapshot takeSnapshot();

 private:
  void open(const FileCheck& check);

  FileAccess access_;
  Text path_;
  LockedFile file_;
};

}  // namespace kelvndr
