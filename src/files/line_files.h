// Line files: the program's only access to files.
//
// A file is opened by name under a file number (1 to 255) for reading,
// writing or appending; lines are read by the rules of line_splitting.h and
// written with the file's line ends (CR LF, or LF for an LF file). Every
// failure raises the error number of its kind (file_errors.h); names are
// found as file_names.h tells.
//
// A run that changes a file holds an exclusive lock on it while it does
// (file_locks.h); reading takes a shared lock while the bytes are read.
//
// A file opened for writing is written to a new file in the same directory
// (a symbolic link: in its target's) and renamed over the old one when it
// is closed; a failure at any point leaves the old file as it was. The new
// file keeps the old one's permission bits and, where it may, its owner; a
// hard link to the old file keeps the old content. An append that fails
// puts the file back as it was before it.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>

#include "base/vocabulary.h"
#include "files/file_bytes.h"
#include "files/line_splitting.h"
#include "platform/host_files.h"

namespace kelvndr {

// One state of a file that was read: where it is, which file it was, and
// every byte it held.
struct FileSnapshot {
  Text path;  // the host's path, symbolic links followed
  dev_t device = 0;
  ino_t inode = 0;
  // The bytes read: all of the file, or of a file too large to read whole,
  // as far as the reading went (its data ended before).
  std::shared_ptr<const FileBytes> bytes;
  off_t size = 0;  // of the whole file
  LineEnds lineEnds = LineEnds::crLf;
};

// The most of a file that is read. Its data must end within it (a byte 26
// may end it early): the line store could not hold more (error 14).
inline constexpr std::size_t mostBytesRead = std::size_t{128} << 20;

// `typed` is the name as the user typed it: it is looked up first, and a
// file that is created takes its spelling. By default the name itself.
void openForReading(const Text& name, int fileNumber);
void openForReading(const Text& name, int fileNumber, const Text& typed);
void openForWriting(const Text& name, int fileNumber);
void openForAppending(const Text& name, int fileNumber);
void openForAppending(const Text& name, int fileNumber, const Text& typed);

// Rewrites the file that `snapshot` was taken of, once it holds the lock on
// it, and only while the file is still exactly that state: 70 otherwise,
// with nothing changed. Lines are written with the snapshot's line ends.
void openForRewriting(const FileSnapshot& snapshot, int fileNumber);

bool atEnd(int fileNumber);
// The next line: a view that stays good as long as the file's bytes do
// (snapshotOf keeps them), or, for a line that held a NUL, until the next
// read. readLine gives a copy.
std::string_view readLineView(int fileNumber);
Text readLine(int fileNumber);
// The state of a file open for reading, once its data has been looked at.
FileSnapshot snapshotOf(int fileNumber);

void writeText(int fileNumber, std::string_view t);
void writeLine(int fileNumber, std::string_view t);
void closeFile(int fileNumber);
void closeAllFiles();

// Used on the error trap's way out: every file still open is closed without
// finishing what was under way, so a file being rewritten or appended to is
// left exactly as it was before the run.
void abandonAllFiles();

// The file system the line files use: the host's, or a test double while
// a test holds it in place.
void useFileSystem(host::FileSystem* fs);

}  // namespace kelvndr
