// One state of a file that was read, as the rewrite of it checks it again.
#pragma once

#include <cstddef>
#include <memory>

#include "base/vocabulary.h"
#include "files/file_bytes.h"
#include "platform/host_files.h"

namespace kelvndr {

// The most of a file that is read. A message's data must end within it (a
// byte 26 may end it early): the line store could not hold more (error 14).
inline constexpr std::size_t mostBytesRead = std::size_t{128} << 20;

// Where the file is, which file it was, and every byte it held. It has one
// holder at a time and is handed on, never copied: the reading that took
// it, then quote mode, then the rewrite of the file. What the bytes mean
// is for the message's reader to tell.
struct FileSnapshot {
  FileSnapshot() = default;
  FileSnapshot(FileSnapshot&&) = default;
  FileSnapshot& operator=(FileSnapshot&&) = default;
  FileSnapshot(const FileSnapshot&) = delete;
  FileSnapshot& operator=(const FileSnapshot&) = delete;

  Text path;  // the host's path, symbolic links followed
  host::DeviceNumber device = 0;
  host::InodeNumber inode = 0;
  // The bytes read: all of the file, or of a file too large to read whole,
  // as far as the reading went (one byte past the most that is read).
  std::shared_ptr<const FileBytes> bytes;
  host::FileOffset size = 0;  // of the whole file
};

}  // namespace kelvndr
