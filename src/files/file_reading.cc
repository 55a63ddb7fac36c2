#include "files/file_reading.h"

#include <algorithm>
#include <cerrno>

#include "files/file_errors.h"
#include "files/output_block.h"
#include "files/rewrite_journal.h"

namespace kelvndr {

namespace {

using E = ErrorNumber;

}  // namespace

FileReading::FileReading(const FileAccess& access, Text path, const FileCheck& check)
    : access_(access), path_(std::move(path)) {
  open(check);
  // An interrupted rewrite is settled before the file is read, on a
  // descriptor of its own: this one is let go first.
  if (journalMayBeThere(access_, path_, file_.status)) {
    file_ = LockedFile{};
    recoverInterruptedRewrite(access_, path_);
    open(check);
  }
}

void FileReading::open(const FileCheck& check) {
  std::optional<LockedFile> file = openLockedIfThere(
      access_, path_, host::Access::readOnly, host::LockKind::shared, Opening::reading, check);
  if (!file) raiseOpenRefusal(ENOENT, Opening::reading);
  file_ = std::move(*file);
}

namespace {

// The host's path of the file `name` names, which must be there.
Text pathToRead(host::FileSystem& fs, const GivenName& name) {
  ResolvedName target = targetOf(fs, name, Opening::reading);
  if (!target.exists) raiseError(E::fileNotFound, ENOENT);
  return std::move(target.path);
}

}  // namespace

FileReading::FileReading(const FileAccess& access, const GivenName& name)
    : FileReading(access, pathToRead(access.fileSystem, name)) {}

FileSnapshot FileReading::takeSnapshot() {
  const host::FileOffset sizeWhenOpened = file_.status.size;
  std::size_t want = std::min(static_cast<std::size_t>(sizeWhenOpened), mostBytesRead) + 1;
  auto bytes = std::make_shared<FileBytes>(want);
  std::size_t have = 0;
  for (;;) {
    bytes->setSize(have);
    if (have + want > bytes->capacity()) bytes->grow(std::max(have + want, bytes->capacity() * 2));
    std::size_t got = 0;
    const int error = access_.fileSystem.readAt(file_.fd.get(), bytes->data() + have, want,
                                                static_cast<host::FileOffset>(have), got);
    if (error != 0) raiseTransferFailure(error);
    have += got;
    if (got < want || have > mostBytesRead) break;
    want = std::min(fileBlockSize, mostBytesRead + 1 - have);  // the file grew while it was read
  }
  bytes->setSize(have);
  file_.fd.close();
  FileSnapshot snapshot;
  snapshot.path = path_;
  snapshot.device = file_.status.device;
  snapshot.inode = file_.status.inode;
  // Read to its end, the file had `have` bytes; a file read only in part
  // keeps the size it had when it was opened, unless it has grown since.
  snapshot.size = have <= mostBytesRead
                      ? static_cast<host::FileOffset>(have)
                      : std::max(sizeWhenOpened, static_cast<host::FileOffset>(have));
  snapshot.bytes = std::move(bytes);
  return snapshot;
}

}  // namespace kelvndr
