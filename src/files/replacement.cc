// A replacement's states (the way is chosen when it is made):
//
//   made, unnamed: UNNAMED   the new file has no name; nothing is armed
//   made, named:   NAMED     the new file has its hidden name; the entry is
//                            armed to remove it (armed before the creation)
//   made, in place: IN PLACE the new bytes are kept in memory; nothing is
//                            armed
//   (a failure while it is made: what was made undone, raised; in a
//   rewrite of a file read whole, a file of several links, the directory
//   refusing a new file, or the new file refused what the old one carries:
//   IN PLACE instead)
//
//   any --write--> the same state (full blocks written)
//   UNNAMED --commit--> sync; armed to remove the hidden name; named;
//                        renamed over the target --------------> DONE
//   NAMED --commit--> sync; renamed over the target -------------> DONE
//   IN PLACE --commit--> the journal made (75 where it cannot be: as a
//                        rollback); armed to put the old bytes back and
//                        remove it; written; sync; cut to the new
//                        length; sync; disarmed; the journal removed -> DONE
//     (on the way to DONE the entry is disarmed; after a rename the
//     directory is synced)
//   any --rollback, or a failing verb--> the hidden name removed, or the
//     old bytes written back, cut to the old length, synced, the journal
//     removed (kept, and said, where they could not be put back) --> DONE
//   DONE --rollback--> DONE (nothing held, nothing done)
//
// Until the rename the old file is untouched; the rename takes the old
// name in one step. In place, the old bytes are in memory throughout, and
// on disk in the journal before the first of them is overwritten.
#include "files/replacement.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <utility>

#include "files/file_errors.h"
#include "files/file_names.h"

namespace kelvndr {

namespace {

using E = ErrorNumber;

// A temporary file's name holds at most this much of the name it replaces,
// so that it stays within the host's limit on a name.
constexpr std::size_t maxNameInTemporary = 200;
constexpr int creationAttempts = 100;
// What a rewrite is expected to add to the bytes read, for the first size
// of its block.
constexpr std::size_t rewriteHeadRoom = 512;
constexpr char nameDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
// The failures that say a new file cannot carry what the old one does (an
// owner, an ACL, an attribute), where writing the old file itself still
// keeps it all. Others, such as a device fault, are raised.
constexpr int notCarried[] = {EPERM,  EACCES, ENOSYS, EOPNOTSUPP, ENOSPC,
                              EDQUOT, E2BIG,  ERANGE, EINVAL};

// ".NAME.kelvndr-" and six characters from the process number and the
// attempt: no two live runs make the same name.
Text temporaryName(const Text& target, int attempt) {
  Text leaf = lastComponentOf(target).substr(0, maxNameInTemporary);
  Text name = joinPath(directoryOf(target), "." + leaf);
  name += ".kelvndr-";
  unsigned long long value =
      static_cast<unsigned long long>(host::processNumber()) * creationAttempts +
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

// Whether the locked file is still exactly the state `snapshot` was taken
// of: the same file, of the same size, holding the same bytes. It is read
// into `buffer`, as much as fits at a time, and one byte more than was read
// is asked for, so that a byte added since is found.
bool stillAsRead(const FileAccess& access, const LockedFile& file, const FileSnapshot& snapshot,
                 std::span<char> buffer) {
  if (file.status.device != snapshot.device || file.status.inode != snapshot.inode) return false;
  const FileBytes& bytes = *snapshot.bytes;
  if (file.status.size != snapshot.size) return false;
  const std::size_t block = std::min(bytes.size() + 1, buffer.size());
  std::size_t at = 0;
  for (;;) {
    std::size_t got = 0;
    const int error = access.fileSystem.readAt(file.fd.get(), buffer.data(), block,
                                               static_cast<host::FileOffset>(at), got);
    if (error != 0) raiseTransferFailure(error);
    const std::size_t compared = std::min(got, bytes.size() - at);
    if (std::memcmp(buffer.data(), bytes.data() + at, compared) != 0) return false;
    at += compared;
    // The whole file is compared, or as much of it as was read.
    if (at == bytes.size()) return got == compared || bytes.size() > mostBytesRead;
    if (got < block) return false;
  }
}

}  // namespace

LockedFile lockedForRewrite(const FileAccess& access, const Text& path) {
  std::optional<LockedFile> old = openLockedIfThere(access, path, host::Access::readWrite,
                                                    host::LockKind::exclusive, Opening::writing);
  // Gone since it was read: not what was read.
  if (!old) raiseChangedMeanwhile();
  return std::move(*old);
}

Replacement::Replacement(const FileAccess& access, Text target, std::optional<LockedFile> old)
    : access_(access), target_(std::move(target)), old_(std::move(old)) {
  makeReplacement();
}

Replacement::Replacement(const FileAccess& access, FileSnapshot snapshot, LockedFile old)
    : access_(access), target_(snapshot.path), old_(std::move(old)) {
  // A rewrite is about as long as what was read, and a little more. The
  // bytes are compared in the block's room, which no other memory then
  // needs to be touched for.
  block_.reserve(snapshot.bytes->size() + rewriteHeadRoom);
  if (!stillAsRead(access_, *old_, snapshot, block_.spareRoom())) raiseChangedMeanwhile();
  // Only a file read whole can have its old bytes put back.
  readWhole_ = snapshot.bytes->size() == static_cast<std::size_t>(snapshot.size);
  bytesRead_ = std::move(snapshot.bytes);
  makeReplacement();
}

bool Replacement::standsInBytesRead(std::string_view part) const {
  if (!bytesRead_) return false;
  const std::less_equal<const char*> atMost;
  return atMost(bytesRead_->data(), part.data()) &&
         atMost(part.data() + part.size(), bytesRead_->data() + bytesRead_->size());
}

void Replacement::makeReplacement() {
  const bool mayWriteInPlace = readWhole_;
  // Every name of the file is to show the new bytes, as only the file
  // itself rewritten does.
  if (rewritesSnapshot() && old_->status.linkCount > 1) {
    if (!mayWriteInPlace) raiseError(E::pathFileAccessError, EFBIG);
    startInPlace();
    return;
  }
  int error = makeNewFile();
  // The directory takes no new file from this user.
  if ((error == EACCES || error == EPERM) && mayWriteInPlace) {
    startInPlace();
    return;
  }
  if (error != 0) raiseOpenRefusal(error, Opening::writing);
  error =
      old_ ? giveWhatTheOldFileCarries() : access_.fileSystem.giveOrdinaryPermissions(file_.get());
  if (error == 0) return;
  // The new file would lose what the old one carries: the old file is
  // rewritten, or, where its old bytes could not be put back, left as it is.
  const bool lost =
      rewritesSnapshot() && std::ranges::find(notCarried, error) != std::end(notCarried);
  if (lost && mayWriteInPlace) {
    dropNewFile();
    startInPlace();
    return;
  }
  rollback();
  if (lost) raiseError(E::pathFileAccessError, error);
  raiseOpenRefusal(error, Opening::writing);
}

// The new file given the old one's owner, group, permission bits, access
// ACL and extended attributes: 0, or the errno of the first it could not be
// given. An owner a new file for a name not read may not have is left as it
// is.
int Replacement::giveWhatTheOldFileCarries() {
  host::FileSystem& fs = access_.fileSystem;
  const int from = old_->fd.get();
  const int to = file_.get();
  int error = fs.copyOwnerAndPermissions(to, old_->status);
  if (error == EPERM && !rewritesSnapshot()) error = 0;
  if (error != 0 && !alreadyAsTheOld(error)) return error;
  error = fs.copyAccessList(from, to);
  if (error != 0 && !alreadyAsTheOld(error)) return error;
  return fs.copyAttributes(from, to);
}

// A file system without owners or permissions (FAT) refuses to give them,
// and gives every file the same: where the new file already has the old
// one's, nothing is lost.
bool Replacement::alreadyAsTheOld(int error) {
  if (error != ENOSYS && error != EOPNOTSUPP && error != EPERM) return false;
  host::FileStatus now;
  if (access_.fileSystem.statusOf(file_.get(), now) != 0) return false;
  const host::FileStatus& old = old_->status;
  return now.owner == old.owner && now.group == old.group && now.permissions == old.permissions;
}

// The new file: unnamed where the host has such files, else named.
int Replacement::makeNewFile() {
  temporary_ = temporaryName(target_, 0);
  if (temporary_.size() >= maxPath) raiseError(E::badFileName, ENAMETOOLONG);
  directory_ = directoryToSync(target_);
  way_ = Way::unnamed;
  const int error = access_.fileSystem.createUnnamedIn(directory_.c_str(), file_);
  if (error != EOPNOTSUPP && error != EISDIR && error != EINVAL) return error;
  way_ = Way::named;
  return takeHiddenName();
}

// The new file under a hidden name no other file has: made there, or, an
// unnamed file, given it.
int Replacement::takeHiddenName() {
  host::FileSystem& fs = access_.fileSystem;
  for (int attempt = 0;; ++attempt) {
    if (attempt > 0) temporary_ = temporaryName(target_, attempt);
    // Armed first: a fatal signal right after the name is made still
    // removes it.
    cleanup_.armToRemove(temporary_.c_str());
    const int error = way_ == Way::unnamed ? fs.giveName(file_.get(), temporary_.c_str())
                                           : fs.createNew(temporary_.c_str(), file_);
    if (error == 0) return 0;
    cleanup_.disarm();
    if (error != EEXIST || attempt + 1 == creationAttempts) return error;
  }
}

void Replacement::startInPlace() {
  way_ = Way::inPlace;
  // Nothing goes over the old bytes before the commit: the journal needs
  // the new bytes first.
  newInPlace_.reserve(bytesRead_->size() + rewriteHeadRoom);
}

void Replacement::writeAcrossBlocks(std::string_view bytes) {
  while (!block_.take(bytes)) sendBlock();
}

void Replacement::sendBlock() {
  if (block_.pendingCount() == 0) return;
  sendAtBlockPosition(block_.pending(), block_.pendingCount());
  block_.sent();
}

// Every byte goes to the file being written through here, whichever way
// the replacement is made.
void Replacement::sendAtBlockPosition(const char* bytes, std::size_t count) {
  if (way_ == Way::inPlace) {
    newInPlace_.append(bytes, count);
    return;
  }
  const int error = access_.fileSystem.writeAt(writtenFd(), bytes, count, block_.position());
  if (error != 0) failTransfer(error);
}

void Replacement::writeFromSnapshotApart(std::string_view bytes) {
  if (!standsInBytesRead(bytes)) raiseError(E::badFileMode);
  if (!fromSnapshot_.empty() && fromSnapshot_.data() + fromSnapshot_.size() == bytes.data()) {
    fromSnapshot_ = {fromSnapshot_.data(), fromSnapshot_.size() + bytes.size()};
  } else {
    if (!fromSnapshot_.empty()) settleFromSnapshot();
    fromSnapshot_ = bytes;
  }
  sendFullBlocks();
  const char* const runEnd = fromSnapshot_.data() + fromSnapshot_.size();
  const std::size_t room = fileBlockSize - block_.pendingCount() - fromSnapshot_.size();
  const auto afterRun = static_cast<std::size_t>(bytesRead_->data() + bytesRead_->size() - runEnd);
  joinLimit_ = runEnd + std::min(room, afterRun);
}

// The snapshot's bytes join the block's own: they fit, since a block goes out
// as soon as a byte after it comes.
void Replacement::settleFromSnapshot() {
  writeAcrossBlocks(std::exchange(fromSnapshot_, {}));
}

// A block goes out when a byte after it comes, as with write(): the block's
// bytes made up to a block from the snapshot's, or a block of the
// snapshot's bytes written from where they stand.
void Replacement::sendFullBlocks() {
  while (block_.pendingCount() + fromSnapshot_.size() > fileBlockSize) {
    if (block_.pendingCount() > 0) {
      std::string_view head = fromSnapshot_.substr(0, fileBlockSize - block_.pendingCount());
      fromSnapshot_.remove_prefix(head.size());
      writeAcrossBlocks(head);
      sendBlock();
      continue;
    }
    sendAtBlockPosition(fromSnapshot_.data(), fileBlockSize);
    block_.sentFromElsewhere(fileBlockSize);
    fromSnapshot_.remove_prefix(fileBlockSize);
  }
}

void Replacement::failTransfer(int error) {
  rollback();
  raiseTransferFailure(error);
}

void Replacement::commit() {
  if (!fromSnapshot_.empty()) settleFromSnapshot();
  sendBlock();
  host::FileSystem& fs = access_.fileSystem;
  if (way_ == Way::inPlace) {
    commitInPlace();
    return;
  }
  if (const int error = fs.syncFile(file_.get()); error != 0) failTransfer(error);
  if (way_ == Way::unnamed) {
    if (const int error = takeHiddenName(); error != 0) failTransfer(error);
  }
  if (const int error = fs.renameOver(temporary_.c_str(), target_.c_str()); error != 0) {
    failTransfer(error);
  }
  cleanup_.disarm();
  // The new name is in place; syncing the directory makes it last.
  // A directory that cannot be opened or synced changes nothing now.
  (void)fs.syncDirectory(directory_.c_str());
  letGo();
}

// The journal on disk, then the file written, synced, cut and synced; the
// journal removed before the lock is let go.
void Replacement::commitInPlace() {
  host::FileSystem& fs = access_.fileSystem;
  const int fd = writtenFd();
  if (const int error = journal_.make(access_, target_, *old_, bytesRead_->view(), newInPlace_);
      error != 0) {
    rollback();
    raiseError(E::pathFileAccessError, error);
  }
  // Armed before the first byte goes over the old ones.
  const std::size_t size = bytesRead_->size();
  cleanup_.armToPutBack(fd, bytesRead_->data(), size, 0, static_cast<host::FileOffset>(size),
                        journal_.path().c_str(), journal_.folder().c_str());
  for (std::size_t at = 0; at < newInPlace_.size(); at += fileBlockSize) {
    const std::size_t count = std::min(fileBlockSize, newInPlace_.size() - at);
    const int error =
        fs.writeAt(fd, newInPlace_.data() + at, count, static_cast<host::FileOffset>(at));
    if (error != 0) failTransfer(error);
  }
  // Synced before the cut: the bytes past the new length are in no journal.
  int error = fs.syncFile(fd);
  if (error == 0) error = fs.cutTo(fd, block_.position());
  if (error == 0) error = fs.syncFile(fd);
  if (error != 0) failTransfer(error);
  cleanup_.disarm();
  journal_.remove();
  letGo();
}

void Replacement::rollback() noexcept {
  // What cannot be undone now is nothing more this run can do about,
  // except to keep the journal of old bytes not put back.
  const bool puttingBack = way_ == Way::inPlace && cleanup_.armed();
  const int error = cleanup_.undo(access_.fileSystem);
  if (journal_.made()) {
    if (puttingBack && error != 0) {
      if (access_.journals.notices.keptThere != nullptr) {
        access_.journals.notices.keptThere(journal_.path().c_str(), error);
      }
      journal_.keep();
    } else {
      journal_.remove();
    }
  }
  letGo();
}

void Replacement::dropNewFile() noexcept {
  (void)cleanup_.undo(access_.fileSystem);
  file_.close();
}

void Replacement::letGo() noexcept {
  fromSnapshot_ = {};
  file_.close();
  old_.reset();
  underWay_ = false;
}

}  // namespace kelvndr
