// The recovery of a rewrite in place that a run did not finish
// (rewrite_journal.h). For each journal of the file, once the file is
// locked:
//
//   found --someone else's (another owner, or others may write it)-->
//                                 left alone, as no run's
//   found --its own hash fails--> removed (it was never whole, and so the
//                                 file was never written)
//   found --of another file--> left alone
//   found --every block old or new, the size between--> old bytes back,
//                                 cut to L0, synced, removed: UNDONE
//   found --the file exactly the new bytes--> removed (the rewrite was
//                                 whole)
//   found --anything else--> both left, 75
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "files/file_errors.h"
#include "files/file_names.h"
#include "files/rewrite_journal.h"

namespace kelvndr {

namespace {

using E = ErrorNumber;

constexpr std::string_view magic = "kelvndr journal\n";
constexpr std::size_t headSize = 80;

std::uint64_t numberAt(std::string_view bytes, std::size_t at, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

std::size_t blocksOf(std::uint64_t length) {
  return static_cast<std::size_t>((length + journalBlockSize - 1) / journalBlockSize);
}

enum class Reading { whole, broken, unknownVersion };

struct JournalContents {
  host::FileIdentity identity;
  std::uint64_t oldLength = 0;
  std::uint64_t newLength = 0;
  std::string_view oldBytes;   // [0, min(L0, L1))
  std::string_view oldHashes;  // 8 bytes a block
  std::string_view newHashes;
};

// The journal's parts, where its own hash holds.
Reading parse(std::string_view bytes, JournalContents& j) {
  if (bytes.size() < headSize + 8 || bytes.substr(0, magic.size()) != magic) return Reading::broken;
  if (numberAt(bytes, 16, 4) != journalVersion || numberAt(bytes, 20, 4) != journalBlockSize) {
    return Reading::unknownVersion;
  }
  j.identity.fileSystem = numberAt(bytes, 24, 8);
  j.identity.inode = static_cast<host::InodeNumber>(numberAt(bytes, 32, 8));
  j.identity.birthSeconds = static_cast<long long>(numberAt(bytes, 40, 8));
  j.identity.birthNanoseconds = static_cast<long>(numberAt(bytes, 48, 4));
  j.identity.hasBirth = numberAt(bytes, 52, 4) == 1;
  j.oldLength = numberAt(bytes, 56, 8);
  j.newLength = numberAt(bytes, 64, 8);
  const std::uint64_t pathLength = numberAt(bytes, 72, 8);
  const std::uint64_t kept = std::min(j.oldLength, j.newLength);
  // Each length is checked against the bytes there are before it is
  // added, so that no sum overflows.
  const std::uint64_t room = bytes.size() - headSize - 8;
  if (pathLength > room || kept > room - pathLength) return Reading::broken;
  const std::uint64_t hashRoom = room - pathLength - kept;
  if (j.oldLength > (std::uint64_t{1} << 48) || j.newLength > (std::uint64_t{1} << 48) ||
      8 * (blocksOf(j.oldLength) + blocksOf(j.newLength)) != hashRoom) {
    return Reading::broken;
  }
  const std::size_t headEnd = headSize + static_cast<std::size_t>(pathLength);
  j.oldBytes = bytes.substr(headEnd, static_cast<std::size_t>(kept));
  const std::string_view hashes =
      bytes.substr(headEnd + j.oldBytes.size(), static_cast<std::size_t>(hashRoom));
  j.oldHashes = hashes.substr(0, 8 * blocksOf(j.oldLength));
  j.newHashes = hashes.substr(j.oldHashes.size());
  std::string parts;
  for (const std::string_view part : {bytes.substr(0, headEnd), j.oldBytes, hashes}) {
    const std::uint64_t h = journalHash(part);
    for (int i = 0; i < 8; ++i) parts += static_cast<char>((h >> (8 * i)) & 0xff);
  }
  if (journalHash(parts) != numberAt(bytes, bytes.size() - 8, 8)) return Reading::broken;
  return Reading::whole;
}

// Every byte of the file at `path`, and its status: 0, or the errno.
int readWhole(host::FileSystem& fs, const Text& path, std::string& bytes,
              host::FileStatus& status) {
  host::Descriptor fd;
  if (const int error = fs.openExisting(path.c_str(), host::Access::readOnly, fd); error != 0) {
    return error;
  }
  if (const int error = fs.statusOf(fd.get(), status); error != 0) return error;
  if (status.kind != host::EntryKind::regular) return EINVAL;
  bytes.resize(static_cast<std::size_t>(status.size));
  std::size_t got = 0;
  if (const int error = fs.readAt(fd.get(), bytes.data(), bytes.size(), 0, got); error != 0) {
    return error;
  }
  bytes.resize(got);
  return 0;
}

enum class State { asBefore, whole, neither };

// Whether each block of the file is its old or its new one. A block is
// compared as far as its old (or new) length goes: in a file that shrinks,
// the bytes past L1 stay old until the cut, which comes once the file is
// whole and synced.
State stateOf(std::string_view file, const JournalContents& j) {
  const std::uint64_t size = file.size();
  if (size < std::min(j.oldLength, j.newLength) || size > std::max(j.oldLength, j.newLength)) {
    return State::neither;
  }
  bool allNew = size == j.newLength;
  bool allOldOrNew = true;
  for (std::size_t at = 0, block = 0; at < file.size(); at += journalBlockSize, ++block) {
    const auto matches = [&](std::uint64_t length, std::string_view hashes) {
      const std::uint64_t end = std::min<std::uint64_t>(length, at + journalBlockSize);
      if (8 * block >= hashes.size() || end > size) return false;
      return journalHash(file.substr(at, static_cast<std::size_t>(end) - at)) ==
             numberAt(hashes, 8 * block, 8);
    };
    const bool isNew = matches(j.newLength, j.newHashes);
    allNew = allNew && isNew;
    allOldOrNew = allOldOrNew && (isNew || matches(j.oldLength, j.oldHashes));
  }
  if (allNew) return State::whole;
  return allOldOrNew && size >= j.oldLength ? State::asBefore : State::neither;
}

Text folderOf(const Text& path) {
  const Text folder = directoryOf(path);
  return folder.empty() ? Text(".") : folder;
}

void removeJournal(host::FileSystem& fs, const Text& journal) {
  if (fs.removeFile(journal.c_str()) == 0) (void)fs.syncDirectory(folderOf(journal).c_str());
}

[[noreturn]] void leaveBoth(const FileAccess& access, const Text& journal) {
  if (access.journals.notices.left != nullptr) access.journals.notices.left(journal.c_str());
  raiseError(E::pathFileAccessError, Circumstance::interruptedRewriteLeft);
}

// The old bytes written back, the file cut to its old length and synced:
// 0, or the errno of the step that failed.
int putBack(host::FileSystem& fs, int fd, const JournalJudgement& j) {
  int error = j.oldBytes.empty() ? 0 : fs.writeAt(fd, j.oldBytes.data(), j.oldBytes.size(), 0);
  if (error == 0) error = fs.cutTo(fd, static_cast<host::FileOffset>(j.oldLength));
  if (error == 0) error = fs.syncFile(fd);
  return error;
}

// Whether the journal can only have been written by a run on the file: it
// is the user's or the file owner's, and no one may write it who may not
// write the file. Anyone may plant a name in a shared folder; a journal
// that someone else could have written could put their bytes in the file.
bool trusted(const host::FileStatus& journal, const host::FileStatus& file) {
  constexpr host::PermissionBits othersWrite = 0022;
  const bool ownersOwn = journal.owner == host::effectiveUserId() || journal.owner == file.owner;
  return ownersOwn && (journal.permissions & othersWrite & ~file.permissions) == 0 &&
         journal.linkCount == 1;
}

void settle(const FileAccess& access, const LockedFile& file, const Text& journal) {
  host::FileSystem& jfs = access.journalFileSystem();
  std::string bytes;
  host::FileStatus status;
  if (const int error = readWhole(jfs, journal, bytes, status); error == ENOENT) {
    return;
  } else if (error != 0) {
    leaveBoth(access, journal);  // a journal this run cannot judge
  }
  if (!trusted(status, file.status)) return;  // no run's: left alone
  host::FileIdentity identity;
  if (const int error = jfs.identityOf(file.fd.get(), identity); error != 0) {
    raiseTransferFailure(error);
  }
  std::string now(static_cast<std::size_t>(file.status.size), '\0');
  std::size_t got = 0;
  if (const int error = access.fileSystem.readAt(file.fd.get(), now.data(), now.size(), 0, got);
      error != 0) {
    raiseTransferFailure(error);
  }
  now.resize(got);
  const JournalJudgement j = judgeJournal(bytes, identity, now);
  switch (j.kind) {
    case JournalJudgement::broken:
    case JournalJudgement::whole:
      removeJournal(jfs, journal);
      return;
    case JournalJudgement::anotherFile:
      return;
    case JournalJudgement::unknownVersion:
    case JournalJudgement::writtenSince:
      leaveBoth(access, journal);
    case JournalJudgement::asBefore:
      break;
  }
  if (const int error = putBack(access.fileSystem, file.fd.get(), j); error != 0) {
    if (access.journals.notices.keptThere != nullptr) {
      access.journals.notices.keptThere(journal.c_str(), error);
    }
    raiseTransferFailure(error);
  }
  removeJournal(jfs, journal);
  if (access.journals.notices.undone != nullptr) access.journals.notices.undone();
}

}  // namespace

JournalJudgement judgeJournal(std::string_view journal, const host::FileIdentity& identity,
                              std::string_view file) {
  JournalContents j;
  switch (parse(journal, j)) {
    case Reading::broken:
      return {JournalJudgement::broken};
    case Reading::unknownVersion:
      return {JournalJudgement::unknownVersion};
    case Reading::whole:
      break;
  }
  if (!(identity == j.identity)) return {JournalJudgement::anotherFile};
  switch (stateOf(file, j)) {
    case State::whole:
      return {JournalJudgement::whole};
    case State::neither:
      return {JournalJudgement::writtenSince};
    case State::asBefore:
      break;
  }
  return {JournalJudgement::asBefore, j.oldBytes, j.oldLength};
}

bool journalMayBeThere(const FileAccess& access, const Text& path, const host::FileStatus& status) {
  host::FileSystem& fs = access.journalFileSystem();
  host::FileStatus found;
  if (fs.entryStatus(journalBeside(path).c_str(), found) == 0) return true;
  const Text inState = journalInStateFolder(access, path, status.inode);
  return !inState.empty() && fs.entryStatus(inState.c_str(), found) == 0;
}

void recoverInterruptedRewrite(const FileAccess& access, const Text& path) {
  {
    // A file this run may not write it cannot put back either.
    host::Descriptor probe;
    if (access.fileSystem.openExisting(path.c_str(), host::Access::readWrite, probe) != 0) return;
  }
  std::optional<LockedFile> file = openLockedIfThere(access, path, host::Access::readWrite,
                                                     host::LockKind::exclusive, Opening::writing);
  if (!file) return;
  settle(access, *file, journalBeside(path));
  const Text inState = journalInStateFolder(access, path, file->status.inode);
  if (!inState.empty()) settle(access, *file, inState);
}

}  // namespace kelvndr
