#include "files/appending.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "files/file_errors.h"
#include "files/file_locks.h"

namespace kelvndr {

namespace {

using E = ErrorNumber;

// Creating races with other runs that append to the same new file: one of
// them makes it, the others open what it made.
constexpr int openAttempts = 8;

[[noreturn]] void failRead(OpenFile& f, int error) {
  fileSystem().closeHandle(f.fd);
  f.fd = -1;
  if (error != 0) raiseTransferFailure(error);
  raiseError(E::deviceIoError, EIO);  // the file ended before its size
}

// The line ends of the file's data (its bytes before the first byte 26),
// read block by block.
LineEnds lineEndsOfFile(OpenFile& f, off_t size) {
  if (size == 0) return LineEnds::crLf;
  std::string block(std::min(static_cast<std::size_t>(size), fileBlockSize), '\0');
  LineEndCounter counter;
  for (off_t at = 0; at < size;) {
    std::size_t got = 0;
    const int error = fileSystem().readAt(f.fd, block.data(), block.size(), at, got);
    if (error != 0 || got == 0) failRead(f, error);
    const std::string_view data = dataOf(std::string_view(block.data(), got));
    counter.feed(data);
    if (data.size() < got) break;  // the data ends here
    at += static_cast<off_t>(got);
  }
  return counter.lineEnds();
}

// The write position, and the old bytes from there to the end kept to put
// the file back.
void findWritePosition(OpenFile& f, off_t size) {
  const std::size_t window =
      size < static_cast<off_t>(appendLookBack) ? static_cast<std::size_t>(size) : appendLookBack;
  unsigned char tail[appendLookBack];
  std::size_t got = 0;
  const int error = fileSystem().readAt(f.fd, tail, window, size - static_cast<off_t>(window), got);
  if (error != 0 || got != window) failRead(f, error);
  const void* eof = std::memchr(tail, 26, window);
  const std::size_t from =
      eof ? static_cast<std::size_t>(static_cast<const unsigned char*>(eof) - tail) : window;
  f.oldSize = size;
  f.writePosition = size - static_cast<off_t>(window - from);
  f.position = f.writePosition;
  f.savedCount = window - from;
  std::memcpy(f.saved, tail + from, f.savedCount);
}

// Opens the file there, or creates it; true once f.fd is locked.
bool openOrCreate(OpenFile& f, LockedFile& file,
                  const std::function<void(const host::FileStatus&)>& check) {
  const int error = openLocked(fileSystem(), f.path, host::Access::readWrite,
                               host::LockKind::exclusive, Opening::appending, file, check);
  if (error == 0) return true;
  // A link to nothing: created as a new file.
  if (error != ENOENT) raiseOpenRefusal(error, Opening::appending);
  int fd = -1;
  const int createError = fileSystem().createNew(f.path.c_str(), fd);
  if (createError == EEXIST) return false;  // another run made it first
  if (createError != 0) raiseOpenRefusal(createError, Opening::appending);
  f.created = true;
  lockCreated(fileSystem(), fd, file);
  return true;
}

}  // namespace

void startAppend(OpenFile& f, const std::function<void(const host::FileStatus&)>& check) {
  registerCleanup();
  LockedFile file;
  for (int attempt = 0;; ++attempt) {
    if (openOrCreate(f, file, check)) break;
    if (attempt + 1 == openAttempts) raiseOpenRefusal(EACCES, Opening::appending);
  }
  f.fd = file.fd;
  f.status = file.status;
  f.identified = true;
  // Another run may have appended to a file this one made, before this one
  // had the lock: only a file still empty is removed by putting it back.
  f.created = f.created && file.status.size == 0;
  f.lineEnds = lineEndsOfFile(f, file.status.size);
  findWritePosition(f, file.status.size);
  f.undoPending = 1;
}

void finishAppend(OpenFile& f) {
  sendPending(f);
  const int error = fileSystem().syncFile(f.fd);
  if (error != 0) {
    abandon(f);
    raiseTransferFailure(error);
  }
  f.undoPending = 0;
  release(f);
}

void undoAppend(OpenFile& f) {
  if (!f.undoPending) return;
  if (f.created) {
    host::removeFileNow(f.path.c_str());
  } else {
    host::writeAtNow(f.fd, f.saved, f.savedCount, f.writePosition);
    host::truncateNow(f.fd, f.oldSize);
  }
  f.undoPending = 0;
}

}  // namespace kelvndr
