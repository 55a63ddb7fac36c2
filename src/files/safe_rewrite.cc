#include "files/safe_rewrite.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "files/file_errors.h"
#include "files/file_names.h"

namespace kelvndr {

namespace {

using E = ErrorNumber;

// A temporary file's name holds at most this much of the name it replaces,
// so that it stays within the host's limit on a name.
constexpr std::size_t maxNameInTemporary = 200;
constexpr int creationAttempts = 100;
constexpr char nameDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// ".NAME.kelvndr-" and six characters from the process number and the
// attempt: no two live runs make the same name.
Text temporaryName(const Text& target, int attempt) {
  Text leaf = lastComponentOf(target).substr(0, maxNameInTemporary);
  Text name = joinPath(directoryOf(target), "." + leaf);
  name += ".kelvndr-";
  unsigned long long value = static_cast<unsigned long long>(getpid()) * creationAttempts +
                             static_cast<unsigned long long>(attempt);
  for (int i = 0; i < 6; ++i) {
    name += nameDigits[value % 36];
    value /= 36;
  }
  return name;
}

Text directoryToSync(const Text& path) {
  const Text directory = directoryOf(path);
  return directory.empty() ? "." : directory;
}

}  // namespace

bool stillAsRead(const LockedFile& file, const FileSnapshot& snapshot) {
  if (file.status.device != snapshot.device || file.status.inode != snapshot.inode) return false;
  const FileBytes& bytes = *snapshot.bytes;
  if (file.status.size != snapshot.size) return false;
  const std::size_t block = std::min(bytes.size() + 1, fileBlockSize);
  std::unique_ptr<char[]> buffer(new char[block]);
  std::size_t at = 0;
  for (;;) {
    std::size_t got = 0;
    const int error =
        fileSystem().readAt(file.fd, buffer.get(), block, static_cast<off_t>(at), got);
    if (error != 0) raiseTransferFailure(error);
    const std::size_t compared = std::min(got, bytes.size() - at);
    if (std::memcmp(buffer.get(), bytes.data() + at, compared) != 0) return false;
    at += compared;
    // The whole file is compared, or as much of it as was read.
    if (at == bytes.size()) return got == compared || bytes.size() > mostBytesRead;
    if (got < block) return false;
  }
}

void startRewrite(OpenFile& f, LineEnds ends) {
  registerCleanup();
  f.lineEnds = ends;
  for (int attempt = 0;; ++attempt) {
    f.temporary = temporaryName(f.path, attempt);
    if (f.temporary.size() >= maxPath) {
      release(f);
      raiseError(E::badFileName);
    }
    // Set first: a fatal signal between the creation and the next line
    // still removes the new file.
    f.undoPending = 1;
    int fd = -1;
    const int error = fileSystem().createNew(f.temporary.c_str(), fd);
    if (error == 0) {
      f.fd = fd;
      break;
    }
    f.undoPending = 0;
    if (error != EEXIST || attempt + 1 == creationAttempts) {
      release(f);
      raiseOpenRefusal(error, Opening::writing);
    }
  }
  const int error = f.identified ? fileSystem().copyOwnerAndPermissions(f.fd, f.status)
                                 : fileSystem().giveOrdinaryPermissions(f.fd);
  if (error != 0) {
    abandon(f);
    raiseOpenRefusal(error, Opening::writing);
  }
}

void finishRewrite(OpenFile& f) {
  sendPending(f);
  int error = fileSystem().syncFile(f.fd);
  if (error == 0) error = fileSystem().renameOver(f.temporary.c_str(), f.path.c_str());
  if (error != 0) {
    abandon(f);
    raiseTransferFailure(error);
  }
  f.undoPending = 0;
  // The new name is in place; syncing the directory makes it last.
  // A directory that cannot be opened or synced changes nothing now.
  (void)fileSystem().syncDirectory(directoryToSync(f.path).c_str());
  release(f);
}

void undoRewrite(OpenFile& f) {
  if (!f.undoPending) return;
  host::removeFileNow(f.temporary.c_str());
  f.undoPending = 0;
}

}  // namespace kelvndr
