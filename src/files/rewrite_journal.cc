// A rewrite journal's states:
//
//   (none) --made--> created beside the file (or, where its folder takes no
//            new file, in the state folder), given its owner and mode,
//            written, synced, its folder synced ----------------> ON DISK
//     (a failure on the way: what was made removed; 75 raised)
//   ON DISK --remove--> removed, its folder synced -------------> GONE
//   ON DISK --the run killed--> stays, for the next run's recovery
//
// The file it keeps is not touched until the journal is ON DISK.
#include "files/rewrite_journal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "files/file_errors.h"
#include "files/file_names.h"

namespace kelvndr {

namespace {

constexpr std::uint64_t fnvOffset = 14695981039346656037ULL;
constexpr std::uint64_t fnvPrime = 1099511628211ULL;
constexpr char journalSuffix[] = ".kelvndr-journal";
// As much of the file's name as a journal's name holds, within the host's
// limit on a name.
constexpr std::size_t maxNameInJournal = 200;
constexpr host::PermissionBits privateFile = 0600;
constexpr host::PermissionBits privateFolder = 0700;

void putNumber(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// The hash of each block of `bytes`, as numbers of 8 bytes.
void putBlockHashes(std::string& out, std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size(); at += journalBlockSize) {
    putNumber(out, journalHash(bytes.substr(at, journalBlockSize)), 8);
  }
}

Text leafInJournal(const Text& path) {
  return lastComponentOf(path).substr(0, maxNameInJournal);
}

}  // namespace

std::uint64_t journalHash(std::string_view bytes) {
  std::uint64_t h = fnvOffset;
  std::size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + at, 8);
    h = (h ^ word) * fnvPrime;
  }
  for (; at < bytes.size(); ++at) h = (h ^ static_cast<unsigned char>(bytes[at])) * fnvPrime;
  return (h ^ bytes.size()) * fnvPrime;
}

Text journalBeside(const Text& path) {
  return joinPath(directoryOf(path), "." + leafInJournal(path) + journalSuffix);
}

Text journalInStateFolder(const FileAccess& access, const Text& path, host::InodeNumber inode) {
  if (access.journals.stateFolder.empty()) return Text();
  return joinPath(access.journals.stateFolder,
                  std::to_string(inode) + "-" + leafInJournal(path) + journalSuffix);
}

int RewriteJournal::make(const FileAccess& access, const Text& path, const LockedFile& file,
                         std::string_view oldBytes, std::string_view newBytes) {
  access_ = &access;
  target_ = path;
  host::FileSystem& fs = fileSystem();
  host::FileIdentity identity;
  int error = fs.identityOf(file.fd.get(), identity);
  if (error == 0) error = create(file);
  if (error == 0) error = write(identity, oldBytes, newBytes);
  if (error == 0) error = fs.syncFile(fd_.get());
  if (error == 0) error = fs.syncDirectory(folder_.c_str());
  if (error == 0) return 0;
  if (fd_.isOpen()) (void)fs.removeFile(path_.c_str());
  fd_.close();
  return error;
}

// The journal made beside the file, or where its folder refuses a new one
// (or holds another file's journal under the name), in the state folder.
int RewriteJournal::create(const LockedFile& file) {
  host::FileSystem& fs = fileSystem();
  path_ = journalBeside(target_);
  folder_ = directoryOf(target_).empty() ? Text(".") : directoryOf(target_);
  int error = fs.createNew(path_.c_str(), fd_);
  if (error == 0) {
    // As readable as the file itself, and by no one more: owner and group
    // its own, or, where they cannot be given, the user's alone.
    const int ownerError = fs.copyOwnerAndPermissions(fd_.get(), file.status);
    const host::PermissionBits mode =
        ownerError == 0 ? file.status.permissions & 0777 : privateFile;
    error = fs.givePermissions(fd_.get(), mode);
    return error;
  }
  if (error != EACCES && error != EPERM && error != EEXIST) return error;
  path_ = journalInStateFolder(*access_, target_, file.status.inode);
  folder_ = access_->journals.stateFolder;
  if (path_.empty()) return error;
  if (const int folderError = makeStateFolder(); folderError != 0) return folderError;
  error = fs.createNew(path_.c_str(), fd_);
  if (error == 0) error = fs.givePermissions(fd_.get(), privateFile);
  return error;
}

// The state folder, its missing parents made as it is, the user's own with
// mode 0700 (EPERM otherwise): no one else reads the old text in it.
int RewriteJournal::makeStateFolder() {
  host::FileSystem& fs = fileSystem();
  const Text& folder = folder_;
  for (std::size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
    const Text part = folder.substr(0, at);
    host::FileStatus status;
    int error = fs.pathStatus(part.c_str(), status);
    if (error == ENOENT) error = fs.makeDirectory(part.c_str(), privateFolder);
    if (error != 0 && error != EEXIST) return error;
    if (at == Text::npos) break;
  }
  host::FileStatus status;
  if (const int error = fs.entryStatus(folder.c_str(), status); error != 0) return error;
  if (status.kind != host::EntryKind::directory) return ENOTDIR;
  if (status.owner != host::effectiveUserId() || status.permissions != privateFolder) return EPERM;
  return 0;
}

int RewriteJournal::write(const host::FileIdentity& identity, std::string_view oldBytes,
                          std::string_view newBytes) {
  host::FileSystem& fs = fileSystem();
  const std::size_t kept = std::min(oldBytes.size(), newBytes.size());
  std::string head = "kelvndr journal\n";
  putNumber(head, journalVersion, 4);
  putNumber(head, journalBlockSize, 4);
  putNumber(head, identity.fileSystem, 8);
  putNumber(head, identity.inode, 8);
  putNumber(head, static_cast<std::uint64_t>(identity.birthSeconds), 8);
  putNumber(head, static_cast<std::uint64_t>(identity.birthNanoseconds), 4);
  putNumber(head, identity.hasBirth ? 1 : 0, 4);
  putNumber(head, oldBytes.size(), 8);
  putNumber(head, newBytes.size(), 8);
  putNumber(head, target_.size(), 8);
  head += target_;
  std::string hashes;
  hashes.reserve(8 * (oldBytes.size() + newBytes.size()) / journalBlockSize + 24);
  putBlockHashes(hashes, oldBytes);
  putBlockHashes(hashes, newBytes);
  // The journal's own hash is of its three parts' hashes, so that the old
  // bytes are written from where they stand and read once.
  std::string parts;
  putNumber(parts, journalHash(head), 8);
  putNumber(parts, journalHash(oldBytes.substr(0, kept)), 8);
  putNumber(parts, journalHash(hashes), 8);
  putNumber(hashes, journalHash(parts), 8);
  host::FileOffset at = 0;
  for (const std::string_view piece :
       {std::string_view(head), oldBytes.substr(0, kept), std::string_view(hashes)}) {
    if (piece.empty()) continue;
    if (const int error = fs.writeAt(fd_.get(), piece.data(), piece.size(), at); error != 0) {
      return error;
    }
    at += static_cast<host::FileOffset>(piece.size());
  }
  return 0;
}

void RewriteJournal::remove() noexcept {
  if (!fd_.isOpen()) return;
  fd_.close();
  host::FileSystem& fs = fileSystem();
  if (fs.removeFile(path_.c_str()) == 0) (void)fs.syncDirectory(folder_.c_str());
}

}  // namespace kelvndr
