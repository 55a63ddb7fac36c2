// The host's file system, as the line files use it: thin POSIX calls that
// give 0 or the errno of the failure, so that the rules and the error
// numbers stay with the line files. Calls are retried after EINTR.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace kelvndr::host {

enum class EntryKind { regular, directory, symbolicLink, other };

struct FileStatus {
  EntryKind kind = EntryKind::other;
  off_t size = 0;
  mode_t permissions = 0;  // the permission bits, setuid and sticky included
  uid_t owner = 0;
  gid_t group = 0;
  dev_t device = 0;
  ino_t inode = 0;
};

enum class Access { readOnly, writeOnly, readWrite };

// Opens an existing entry. Never blocks (a FIFO with no writer opens at
// once) and never makes a terminal the controlling one.
int openExisting(const char* path, Access access, int& fd);

// Creates a new file for reading and writing; fails with EEXIST when the
// name is taken (a symbolic link included). The mode is the usual one for
// an ordinary file, less the umask.
int createNew(const char* path, int& fd);

// Creates a new file with a unique name: the last six characters of
// `pathTemplate`, which must be XXXXXX, are replaced in place.
int createUnique(char* pathTemplate, int& fd);

int statusOf(int fd, FileStatus& status);
// Of the entry itself: a symbolic link is not followed.
int entryStatus(const char* path, FileStatus& status);
// Of what the path leads to: symbolic links are followed.
int pathStatus(const char* path, FileStatus& status);

// The target of a symbolic link, as stored.
int linkTarget(const char* path, std::string& target);

// Reads up to `size` bytes; `got` is 0 at the end of the file.
int readSome(int fd, void* bytes, std::size_t size, std::size_t& got);
int readAt(int fd, void* bytes, std::size_t size, off_t position, std::size_t& got);

// Writes every byte, retrying short writes; a write that takes no byte at
// all counts as ENOSPC.
int writeAll(int fd, const void* bytes, std::size_t size);
int writeAt(int fd, const void* bytes, std::size_t size, off_t position);

int truncateTo(int fd, off_t size);
int syncFile(int fd);
// Makes a rename in the directory durable; failures are of no consequence.
void syncDirectory(const char* path);

// Gives the file the owner, group and permission bits of `like`. An owner
// the process may not set is left as it is.
int copyOwnerAndPermissions(int fd, const FileStatus& like);
// Gives the file the permission bits of an ordinary new file.
int giveOrdinaryPermissions(int fd);

int renameOver(const char* from, const char* to);
int removeFile(const char* path);
void closeHandle(int fd);

// Finds `name` among the entries of `directory` ("" is the current one):
// the exact name when it is there, otherwise the entry that equals it when
// ASCII letters are compared without regard to case; of several such
// entries, the one whose name sorts first byte by byte (strcmp). 0 and the
// name as stored in `found`, ENOENT when there is none, or the errno of
// reading the directory.
int findEntry(const std::string& directory, const std::string& name, std::string& found);

// Async-signal-safe forms for the clean-up that runs on a fatal signal.
void removeFileNow(const char* path);
void writeAtNow(int fd, const void* bytes, std::size_t size, off_t position);
void truncateNow(int fd, off_t size);
void closeNow(int fd);

}  // namespace kelvndr::host
