// The record of one open line file, shared by the file table (line_files),
// the safe rewrite and the append. Not for use outside the line files.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <memory>
#include <string>

#include "base/vocabulary.h"
#include "files/file_bytes.h"
#include "files/line_splitting.h"
#include "platform/host_files.h"

namespace kelvndr {

// Bytes go to and come from the host in blocks of this size.
inline constexpr std::size_t fileBlockSize = std::size_t{128} << 10;

// How far before the end of a file appending looks for an end-of-file byte.
inline constexpr std::size_t appendLookBack = 128;

enum class Mode { closed, reading, writing, appending };

struct OpenFile {
  Mode mode = Mode::closed;
  int fd = -1;
  host::FileStatus status;  // of the file read, appended to, or replaced
  bool identified = false;
  Text path;  // the host's path of the file read, replaced or appended to

  // Reading: every byte, the data in them, and where the next line starts.
  std::shared_ptr<FileBytes> bytes;
  std::string_view data;
  std::size_t next = 0;
  bool loaded = false;
  off_t readSize = 0;  // the size of the file when it was read
  bool dataHoldsNul = false;
  std::string lineWithoutNuls;

  // Writing and appending: the bytes not yet handed to the host, where they
  // go, and the line end of the file.
  std::unique_ptr<char[]> block;  // grows to fileBlockSize as bytes come
  std::size_t blockCapacity = 0;
  std::size_t pending = 0;
  off_t position = 0;
  LineEnds lineEnds = LineEnds::crLf;

  // Writing: the new file's path; the old file, held locked until the new
  // one is in its place (-1 when there is none).
  Text temporary;
  int lockedOld = -1;

  // Appending: what puts the file back.
  off_t oldSize = 0;
  off_t writePosition = 0;
  unsigned char saved[appendLookBack] = {};  // the old bytes from writePosition to oldSize
  std::size_t savedCount = 0;
  bool created = false;  // appending made the file: putting it back removes it

  // Set while undoing would be needed: a temporary file exists, or an
  // append is under way. Read by the fatal-signal clean-up.
  volatile std::sig_atomic_t undoPending = 0;
  OpenFile* nextOpen = nullptr;
};

// The file system in use.
host::FileSystem& fileSystem();

// Closes the file's handles and frees its record.
void release(OpenFile& f);

// Hands the pending bytes to the host; a failure drops the file (the old
// one stays as it was) and raises.
void sendPending(OpenFile& f);

// Closes the file without finishing it: the rewrite's new file goes, an
// append is undone.
void abandon(OpenFile& f);

// Registers the clean-up that the fatal-signal handlers run.
void registerCleanup();

}  // namespace kelvndr
