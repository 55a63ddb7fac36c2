#include "files/line_files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "base/errors.h"
#include "files/appending.h"
#include "files/file_locks.h"
#include "files/file_names.h"
#include "files/open_file.h"
#include "files/safe_rewrite.h"
#include "platform/signals.h"

namespace kelvndr {

namespace {

using E = ErrorNumber;

constexpr int maxFileNumber = 255;

host::FileSystem* fileSystemInUse = nullptr;

// A record is made the first time its number is opened and kept for reuse,
// so that the fatal-signal clean-up never meets a freed one; only the open
// ones are on the list it walks.
OpenFile* records[maxFileNumber + 1] = {};
OpenFile* openList = nullptr;
bool cleanupRegistered = false;

void undoAllInProgress() {
  for (OpenFile* f = openList; f != nullptr; f = f->nextOpen) {
    if (f->mode == Mode::writing) undoRewrite(*f);
    if (f->mode == Mode::appending) undoAppend(*f);
  }
}

OpenFile& freeRecord(int fileNumber) {
  if (fileNumber < 1 || fileNumber > maxFileNumber) raiseError(E::badFileNameOrNumber);
  OpenFile*& slot = records[fileNumber];
  if (slot == nullptr) slot = new OpenFile;
  if (slot->mode != Mode::closed) raiseError(E::fileAlreadyOpen);
  return *slot;
}

OpenFile& openRecord(int fileNumber) {
  if (fileNumber < 1 || fileNumber > maxFileNumber) raiseError(E::badFileNameOrNumber);
  OpenFile* f = records[fileNumber];
  if (f == nullptr || f->mode == Mode::closed) raiseError(E::badFileNameOrNumber);
  return *f;
}

OpenFile& writableRecord(int fileNumber) {
  OpenFile& f = openRecord(fileNumber);
  if (f.mode == Mode::reading) raiseError(E::badFileMode);
  return f;
}

// Puts the record on the open list in `mode`, fresh.
void begin(OpenFile& f, Mode mode) {
  f.mode = mode;
  f.fd = -1;
  f.identified = false;
  f.bytes.reset();
  f.data = {};
  f.next = 0;
  f.loaded = false;
  f.pending = 0;
  f.position = 0;
  f.lineEnds = LineEnds::crLf;
  f.lockedOld = -1;
  f.created = false;
  f.savedCount = 0;
  f.undoPending = 0;
  f.nextOpen = openList;
  // The record is whole before the signal clean-up can reach it.
  std::atomic_signal_fence(std::memory_order_release);
  openList = &f;
}

// The same file must not be changed under two numbers: no other number may
// be writing to the name, nor have the file itself open.
void checkNameNotBeingWritten(const Text& path) {
  for (const OpenFile* f = openList; f != nullptr; f = f->nextOpen) {
    if (f->mode == Mode::writing && f->path == path) raiseError(E::fileAlreadyOpen);
  }
}

void checkFileNotOpen(const host::FileStatus& status) {
  for (const OpenFile* f = openList; f != nullptr; f = f->nextOpen) {
    if (f->identified && f->status.device == status.device && f->status.inode == status.inode) {
      raiseError(E::fileAlreadyOpen);
    }
  }
}

// What the name names, checked: the host's path with symbolic links
// followed, and whether there is an entry under it.
ResolvedName targetOf(const Text& name, const Text& typed, Opening opening) {
  const Text checked = checkedName(name);
  ResolvedName resolved = resolveName(fileSystem(), checked, typed, opening);
  if (resolved.isLink) resolved.path = followLinks(fileSystem(), resolved.path, opening);
  return resolved;
}

// Bytes that do not fit the block as it is: the block grows to its full
// size, and full blocks go to the host; the rest waits for more or for the
// close.
void putAcrossBlocks(OpenFile& f, std::string_view bytes) {
  while (!bytes.empty()) {
    if (f.pending == fileBlockSize) sendPending(f);
    // A short file never needs the whole block.
    if (f.pending == f.blockCapacity) {
      const std::size_t grown =
          std::min(fileBlockSize, std::max<std::size_t>(4096, f.blockCapacity * 4));
      std::unique_ptr<char[]> bigger(new char[grown]);
      if (f.pending > 0) std::memcpy(bigger.get(), f.block.get(), f.pending);
      f.block = std::move(bigger);
      f.blockCapacity = grown;
    }
    const std::size_t n = std::min(bytes.size(), f.blockCapacity - f.pending);
    std::memcpy(f.block.get() + f.pending, bytes.data(), n);
    f.pending += n;
    bytes.remove_prefix(n);
  }
}

// Most lines fit in the block as it is. Inline: a long message puts twice
// a line.
inline void put(OpenFile& f, std::string_view bytes) {
  if (f.pending + bytes.size() > f.blockCapacity) {
    putAcrossBlocks(f, bytes);
    return;
  }
  if (!bytes.empty()) std::memcpy(f.block.get() + f.pending, bytes.data(), bytes.size());
  f.pending += bytes.size();
}

// Reads every byte of the file, once, the first time its data is looked at,
// and then lets go of the file: the lines come from this one state of it.
void load(OpenFile& f) {
  if (f.loaded) return;
  std::size_t want = std::min(static_cast<std::size_t>(f.status.size), mostBytesRead) + 1;
  auto bytes = std::make_shared<FileBytes>(want);
  std::size_t have = 0;
  for (;;) {
    bytes->setSize(have);
    if (have + want > bytes->capacity()) bytes->grow(std::max(have + want, bytes->capacity() * 2));
    std::size_t got = 0;
    const int error =
        fileSystem().readAt(f.fd, bytes->data() + have, want, static_cast<off_t>(have), got);
    if (error != 0) raiseTransferFailure(error);
    have += got;
    if (got < want || have > mostBytesRead) break;
    want = std::min(fileBlockSize, mostBytesRead + 1 - have);  // the file grew while it was read
  }
  bytes->setSize(have);
  // Read to its end, the file had `have` bytes; a file read only in part
  // keeps the size it had when it was opened, unless it has grown since.
  f.readSize = have <= mostBytesRead ? static_cast<off_t>(have)
                                     : std::max(f.status.size, static_cast<off_t>(have));
  fileSystem().closeHandle(f.fd);
  f.fd = -1;
  f.bytes = std::move(bytes);
  f.data = dataOf(f.bytes->view());
  if (f.data.size() > mostBytesRead) raiseError(E::outOfStringSpace);
  f.lineEnds = lineEndsOf(f.data);
  f.dataHoldsNul = std::memchr(f.data.data(), '\0', f.data.size()) != nullptr;
  f.loaded = true;
}

}  // namespace

host::FileSystem& fileSystem() {
  return fileSystemInUse != nullptr ? *fileSystemInUse : host::realFileSystem();
}

void useFileSystem(host::FileSystem* fs) {
  fileSystemInUse = fs;
}

void registerCleanup() {
  if (cleanupRegistered) return;
  setSignalCleanup(undoAllInProgress);
  cleanupRegistered = true;
}

void release(OpenFile& f) {
  fileSystem().closeHandle(f.fd);
  fileSystem().closeHandle(f.lockedOld);
  f.fd = -1;
  f.lockedOld = -1;
  f.undoPending = 0;
  f.mode = Mode::closed;
  f.identified = false;
  f.bytes.reset();
  f.pending = 0;
  f.block.reset();
  f.blockCapacity = 0;
  for (OpenFile** link = &openList; *link != nullptr; link = &(*link)->nextOpen) {
    if (*link == &f) {
      *link = f.nextOpen;
      break;
    }
  }
  f.nextOpen = nullptr;
}

void sendPending(OpenFile& f) {
  if (f.pending == 0) return;
  const int error = fileSystem().writeAt(f.fd, f.block.get(), f.pending, f.position);
  if (error != 0) {
    abandon(f);
    raiseTransferFailure(error);
  }
  f.position += static_cast<off_t>(f.pending);
  f.pending = 0;
}

void abandon(OpenFile& f) {
  if (f.mode == Mode::writing) undoRewrite(f);
  if (f.mode == Mode::appending && f.undoPending) {
    const bool putBack = !f.created;
    undoAppend(f);
    if (putBack) (void)fileSystem().syncFile(f.fd);
  }
  release(f);
}

void openForReading(const Text& name, int fileNumber) {
  openForReading(name, fileNumber, name);
}

void openForReading(const Text& name, int fileNumber, const Text& typed) {
  OpenFile& f = freeRecord(fileNumber);
  const ResolvedName target = targetOf(name, typed, Opening::reading);
  if (!target.exists) raiseError(E::fileNotFound);
  LockedFile file;
  const int error = openLocked(fileSystem(), target.path, host::Access::readOnly,
                               host::LockKind::shared, Opening::reading, file);
  if (error != 0) raiseOpenRefusal(error, Opening::reading);
  begin(f, Mode::reading);
  f.fd = file.fd;
  f.status = file.status;
  f.identified = true;
  f.path = target.path;
}

void openForWriting(const Text& name, int fileNumber) {
  OpenFile& f = freeRecord(fileNumber);
  const ResolvedName target = targetOf(name, name, Opening::writing);
  checkNameNotBeingWritten(target.path);
  LockedFile old;
  if (target.exists) {
    const int error =
        openLocked(fileSystem(), target.path, host::Access::writeOnly, host::LockKind::exclusive,
                   Opening::writing, old, checkFileNotOpen);
    // A link to nothing: created as a new file.
    if (error != 0 && error != ENOENT) raiseOpenRefusal(error, Opening::writing);
  }
  begin(f, Mode::writing);
  f.path = target.path;
  f.lockedOld = old.fd;
  if (old.fd >= 0) {
    f.status = old.status;
    f.identified = true;
  }
  startRewrite(f, LineEnds::crLf);
}

void openForRewriting(const FileSnapshot& snapshot, int fileNumber) {
  OpenFile& f = freeRecord(fileNumber);
  LockedFile old;
  checkNameNotBeingWritten(snapshot.path);
  const int error = openLocked(fileSystem(), snapshot.path, host::Access::readWrite,
                               host::LockKind::exclusive, Opening::writing, old, checkFileNotOpen);
  // Gone since it was read: changed as much as a file can be.
  if (error == ENOENT) raiseError(E::permissionDenied);
  if (error != 0) raiseOpenRefusal(error, Opening::writing);
  begin(f, Mode::writing);
  f.path = snapshot.path;
  f.lockedOld = old.fd;
  f.status = old.status;
  f.identified = true;
  if (!stillAsRead(old, snapshot)) {
    release(f);
    raiseError(E::permissionDenied);
  }
  startRewrite(f, snapshot.lineEnds);
}

void openForAppending(const Text& name, int fileNumber) {
  openForAppending(name, fileNumber, name);
}

void openForAppending(const Text& name, int fileNumber, const Text& typed) {
  OpenFile& f = freeRecord(fileNumber);
  const ResolvedName target = targetOf(name, typed, Opening::appending);
  checkNameNotBeingWritten(target.path);
  begin(f, Mode::appending);
  f.path = target.path;
  try {
    startAppend(f, checkFileNotOpen);
  } catch (...) {
    release(f);
    throw;
  }
}

bool atEnd(int fileNumber) {
  OpenFile& f = openRecord(fileNumber);
  if (f.mode != Mode::reading) raiseError(E::badFileMode);
  load(f);
  return f.next >= f.data.size();
}

std::string_view readLineView(int fileNumber) {
  OpenFile& f = openRecord(fileNumber);
  if (f.mode != Mode::reading) raiseError(E::inputPastEndOfFile);
  load(f);
  if (f.next >= f.data.size()) raiseError(E::inputPastEndOfFile);
  const LineSpan line = nextLine(f.data, f.next, f.lineEnds, f.dataHoldsNul);
  if (lengthWithoutNuls(f.data, line) > longestLine) raiseError(E::illegalFunctionCall);
  f.next = line.next;
  if (!line.hasNul) return f.data.substr(line.begin, line.end - line.begin);
  f.lineWithoutNuls.clear();
  appendWithoutNuls(f.data, line, f.lineWithoutNuls);
  return f.lineWithoutNuls;
}

Text readLine(int fileNumber) {
  return Text(readLineView(fileNumber));
}

FileSnapshot snapshotOf(int fileNumber) {
  OpenFile& f = openRecord(fileNumber);
  if (f.mode != Mode::reading) raiseError(E::badFileMode);
  load(f);
  return FileSnapshot{f.path, f.status.device, f.status.inode, f.bytes, f.readSize, f.lineEnds};
}

void writeText(int fileNumber, std::string_view t) {
  put(writableRecord(fileNumber), t);
}

void writeLine(int fileNumber, std::string_view t) {
  OpenFile& f = writableRecord(fileNumber);
  put(f, t);
  put(f, lineEndBytes(f.lineEnds));
}

namespace {

void close(OpenFile& f) {
  switch (f.mode) {
    case Mode::closed:
      return;
    case Mode::reading:
      release(f);
      return;
    case Mode::writing:
      finishRewrite(f);
      return;
    case Mode::appending:
      finishAppend(f);
      return;
  }
}

}  // namespace

void closeFile(int fileNumber) {
  if (fileNumber < 1 || fileNumber > maxFileNumber || records[fileNumber] == nullptr) return;
  close(*records[fileNumber]);
}

void closeAllFiles() {
  while (openList != nullptr) close(*openList);
}

void abandonAllFiles() {
  while (openList != nullptr) abandon(*openList);
}

}  // namespace kelvndr
