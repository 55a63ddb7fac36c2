// The host's file system, behind a small interface so that tests can put a
// double in its place (one that fails its Nth call of a kind). Each call
// gives 0 or the errno of the failure, so that the rules and the error
// numbers stay with the file layer. Calls are retried after EINTR.
//
// The file layer above holds descriptors in host::Descriptor and uses the
// types below, so that no host header is needed above the platform.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "platform/descriptor.h"

namespace kelvndr::host {

using FileOffset = ::off_t;
using DeviceNumber = ::dev_t;
using InodeNumber = ::ino_t;
using UserId = ::uid_t;
using GroupId = ::gid_t;
using PermissionBits = ::mode_t;

enum class EntryKind { regular, directory, symbolicLink, other };

struct FileStatus {
  EntryKind kind = EntryKind::other;
  FileOffset size = 0;
  PermissionBits permissions = 0;  // the permission bits, setuid and sticky included
  UserId owner = 0;
  GroupId group = 0;
  DeviceNumber device = 0;
  InodeNumber inode = 0;
  unsigned long linkCount = 1;  // the names the file has
};

// Whether two statuses are of the same file: the same device and inode.
inline bool sameFile(const FileStatus& a, const FileStatus& b) {
  return a.device == b.device && a.inode == b.inode;
}

// What tells one file from every other for longer than a device number
// does (one that is given again after a reboot or to another disk): the
// file system's id (statfs's f_fsid), the inode and, where the host gives
// one (statx), the birth time.
struct FileIdentity {
  unsigned long long fileSystem = 0;
  InodeNumber inode = 0;
  bool hasBirth = false;
  long long birthSeconds = 0;
  long birthNanoseconds = 0;
};

inline bool operator==(const FileIdentity& a, const FileIdentity& b) {
  return a.fileSystem == b.fileSystem && a.inode == b.inode && a.hasBirth == b.hasBirth &&
         a.birthSeconds == b.birthSeconds && a.birthNanoseconds == b.birthNanoseconds;
}

enum class Access { readOnly, writeOnly, readWrite };
enum class LockKind { shared, exclusive };

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens an existing entry. Never blocks (a FIFO with no writer opens at
  // once) and never makes a terminal the controlling one.
  virtual int openExisting(const char* path, Access access, Descriptor& fd) = 0;
  // Creates a new file for reading and writing; EEXIST when the name is
  // taken (a symbolic link included). The mode is the usual one for an
  // ordinary file, less the umask.
  virtual int createNew(const char* path, Descriptor& fd) = 0;
  // Creates a new file without a name in `directory` (O_TMPFILE), for
  // reading and writing, with the same mode; EOPNOTSUPP, EISDIR or EINVAL
  // where the host or the file system has no such files.
  virtual int createUnnamedIn(const char* directory, Descriptor& fd) = 0;
  // Gives the unnamed file open as `fd` the name `path`; EEXIST when the
  // name is taken.
  virtual int giveName(int fd, const char* path) = 0;

  virtual int statusOf(int fd, FileStatus& status) = 0;
  // The open file's lasting identity.
  virtual int identityOf(int fd, FileIdentity& identity) = 0;
  // Of the entry itself: a symbolic link is not followed.
  virtual int entryStatus(const char* path, FileStatus& status) = 0;
  // Of what the path leads to: symbolic links are followed.
  virtual int pathStatus(const char* path, FileStatus& status) = 0;
  // The target of a symbolic link, as stored.
  virtual int linkTarget(const char* path, std::string& target) = 0;

  // Reads until `size` bytes are in or the file ends; `got` tells.
  virtual int readAt(int fd, void* bytes, std::size_t size, FileOffset position,
                     std::size_t& got) = 0;
  // Writes every byte; a write that takes no byte at all counts as ENOSPC.
  virtual int writeAt(int fd, const void* bytes, std::size_t size, FileOffset position) = 0;
  virtual int syncFile(int fd) = 0;
  // Makes a rename in the directory durable.
  virtual int syncDirectory(const char* path) = 0;

  // Gives the file the owner and group of `like`, and of its permission
  // bits those that copyAccessList does not give: setuid, setgid and
  // sticky, where it has any. An owner or group that cannot be given is
  // left as it is: then the errno of that refusal (EPERM where the process
  // may not give it, ENOSYS or EOPNOTSUPP on a file system without owners),
  // once those bits are given.
  virtual int copyOwnerAndPermissions(int fd, const FileStatus& like) = 0;
  // Gives the file `to` the access ACL of the file `from` and the read,
  // write and run bits it holds; no ACL where `from` has none
  // (platform/carried_attributes.h). After copyOwnerAndPermissions, which
  // may clear some of those bits.
  virtual int copyAccessList(int from, int to) = 0;
  // Gives the file `to` every extended attribute of `from` that may be
  // copied.
  virtual int copyAttributes(int from, int to) = 0;
  // Gives the file the permission bits of an ordinary new file.
  virtual int giveOrdinaryPermissions(int fd) = 0;
  // Gives the file these permission bits.
  virtual int givePermissions(int fd, PermissionBits permissions) = 0;
  // Makes a directory with these permission bits (less the umask); EEXIST
  // when the name is taken.
  virtual int makeDirectory(const char* path, PermissionBits permissions) = 0;

  virtual int renameOver(const char* from, const char* to) = 0;
  // Removes the name (a file, never a directory).
  virtual int removeFile(const char* path) = 0;
  // Cuts the file to `size` bytes (or extends it with zeros).
  virtual int cutTo(int fd, FileOffset size) = 0;

  // An advisory lock on the open file, without waiting: EWOULDBLOCK when
  // another holds a conflicting one. It ends when the file is closed.
  virtual int tryLock(int fd, LockKind kind) = 0;
  // The same as an open-file-description record lock on the whole file
  // (F_OFD_SETLK), which the classic fcntl and lockf locks of other
  // programs see: EWOULDBLOCK when one of theirs conflicts, ENOLCK or
  // EOPNOTSUPP where the file system has none. It ends when the file is
  // closed.
  virtual int tryRecordLock(int fd, LockKind kind) = 0;
  // Lets go of the tryLock lock on the open file.
  virtual int unlock(int fd) = 0;

  // Finds `name` among the entries of `directory` ("" is the current one)
  // when ASCII letters are compared without regard to case; of several such
  // entries, the one whose name sorts first byte by byte (strcmp). 0 and
  // the name as stored in `found`, ENOENT when there is none, or the errno
  // of reading the directory.
  virtual int findEntryIgnoringCase(const std::string& directory, const std::string& name,
                                    std::string& found) = 0;
};

// The real file system.
FileSystem& realFileSystem();

// The number of this process, for names no other live process makes.
unsigned long processNumber();
// The user the process acts as, who must own the folder of its journals.
UserId effectiveUserId();

// Async-signal-safe forms for the clean-up that runs on a fatal signal,
// which may not go through the interface. Failures are ignored: there is
// nothing left to do about them.
// Each but the first gives 0 or the errno, for a clean-up that goes on only
// while every step has held.
void removeFileNow(const char* path);
int writeAtNow(int fd, const void* bytes, std::size_t size, FileOffset position);
int truncateNow(int fd, FileOffset size);
int syncNow(int fd);
// Removes the name and syncs the directory that held it.
void removeAndSyncNow(const char* path, const char* directory);

}  // namespace kelvndr::host
