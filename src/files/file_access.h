// What the file layer works through: the file system (the host's, or a test
// double) and how long a run waits for a lock. Made once by the program (and
// by each test) and handed to every part of the file layer that opens a
// file; nothing in the layer reaches the host another way.
#pragma once

#include "base/vocabulary.h"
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

// What the file layer says of a rewrite journal (rewrite_journal.h), on
// standard error; `journal` is the journal's path. Any may be left out.
struct JournalNotices {
  // An interrupted rewrite was found and undone; the run goes on.
  void (*undone)() noexcept = nullptr;
  // The journal of an interrupted rewrite stays, for a file written since;
  // the run then ends with 75.
  void (*left)(const char* journal) noexcept = nullptr;
  // A failing rewrite's old bytes could not be put back (`cause`, an
  // errno): they are in the journal, which stays.
  void (*keptThere)(const char* journal, int cause) noexcept = nullptr;
};

// Where the journals of rewrites in place go and what they go through.
struct JournalPlace {
  // The file system of the journals; none: the FileAccess's own.
  host::FileSystem* fileSystem = nullptr;
  // The folder for a journal that the file's folder does not take
  // ($XDG_STATE_HOME/kelvndr, an absolute path); empty: none.
  Text stateFolder{};
  JournalNotices notices{};
};

struct FileAccess {
  host::FileSystem& fileSystem;
  // A lock not had within this gives 70; time stopped as a job is not
  // counted.
  int lockWaitMilliseconds;
  LockWaitHooks lockWait{};
  JournalPlace journals{};

  host::FileSystem& journalFileSystem() const {
    return journals.fileSystem != nullptr ? *journals.fileSystem : fileSystem;
  }
};

}  // namespace kelvndr
