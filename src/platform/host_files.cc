/*
 * Carries out the FileSystem interface with Linux system calls and turns each outcome into 0 or an
 * errno. Results travel back through reference parameters: opened files as an owning Descriptor,
 * stat data through one shared conversion, byte counts and names in place. The one file system
 * object keeps no data of its own, so what lasts between calls lives in the descriptors the caller
 * holds and in the kernel. The free functions at the end do clean-up work without that object, and
 * positioned writes share one loop with it.
 */
#include "platform/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/carried_attributes.h"

namespace kelvndr::host {

namespace {

// The mode of an ordinary new file before the umask.
constexpr PermissionBits ordinaryFileMode = 0666;

// Must come right after the failed call, before another call can change errno. A cause of 0
// becomes EIO, since 0 would read as success.
int failure() {
  return errno == 0 ? EIO : errno;
}

// Whether a link shows up as one depends on the caller's stat call: pathStatus follows links, so
// it never gives symbolicLink, while entryStatus does.
void fill(FileStatus& status, const struct stat& st) {
  if (S_ISREG(st.st_mode)) {
    status.kind = EntryKind::regular;
  } else if (S_ISDIR(st.st_mode)) {
    status.kind = EntryKind::directory;
  } else if (S_ISLNK(st.st_mode)) {
    status.kind = EntryKind::symbolicLink;
  } else {
    status.kind = EntryKind::other;
  }
  status.size = st.st_size;
  // st_mode also holds the file type, which the mask takes off: 0104755 becomes 04755.
  status.permissions = st.st_mode & 07777;
  status.owner = st.st_uid;
  status.group = st.st_gid;
  status.device = st.st_dev;
  status.inode = st.st_ino;
  status.linkCount = static_cast<unsigned long>(st.st_nlink);
}

// Only a to z change, whatever the locale; bytes of 128 and up stay as they are, so UTF-8 names
// compare exactly outside ASCII.
unsigned char folded(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}

// `a` ends at its NUL, `b` at its size, so both ends are checked: "READ" against "read.me" matches
// for four bytes, then fails because 4 is not 7.
bool equalIgnoringCase(const char* a, const std::string& b) {
  std::size_t i = 0;
  for (; a[i] != '\0'; ++i) {
    if (i == b.size()) return false;
    if (folded(static_cast<unsigned char>(a[i])) != folded(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return i == b.size();
}

// Opens `path` with `flags` (never a controlling terminal, closed on exec)
// into `fd`.
int opened(const char* path, int flags, Descriptor& fd) {
  int n;
  do {
    // The mode counts only when the flags create a file; for other opens the kernel ignores it.
    n = ::open(path, flags | O_CLOEXEC | O_NOCTTY, ordinaryFileMode);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return failure();
  // Reached only on success, so a failed open leaves the caller's descriptor as it was. On success
  // the one it held before is closed.
  fd = Descriptor(n);
  return 0;
}

// Writes the `size` bytes at `position`: 0, or the errno of the write that
// failed (ENOSPC for one that wrote nothing). Async-signal-safe, for the
// clean-up on a fatal signal too.
int writeAllAt(int fd, const void* bytes, std::size_t size, FileOffset position) {
  const auto* at = static_cast<const unsigned char*>(bytes);
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, at, size, position);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failure();
    // Without this a write that takes nothing would be tried forever.
    if (n == 0) return ENOSPC;
    // After a short write the rest follows on: of 10 bytes at 100, if 4 go out, the next call
    // writes 6 at 104.
    at += n;
    position += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

// For calls that give 0 on success; any other result counts as failure, so a call that returns a
// count does not fit here.
template <typename Call>
int retried(Call call) {
  int r;
  do {
    r = call();
  } while (r != 0 && errno == EINTR);
  return r != 0 ? failure() : 0;
}

class RealFileSystem final : public FileSystem {
 public:
  int openExisting(const char* path, Access access, Descriptor& fd) override {
    // Indexed by the value of Access, so the order here must stay that of the enumerators.
    static constexpr int accessFlags[] = {O_RDONLY, O_WRONLY, O_RDWR};
    return opened(path, accessFlags[static_cast<int>(access)] | O_NONBLOCK, fd);
  }

  int createNew(const char* path, Descriptor& fd) override {
    return opened(path, O_RDWR | O_CREAT | O_EXCL, fd);
  }

  int createUnnamedIn(const char* directory, Descriptor& fd) override {
#ifdef O_TMPFILE
    // O_EXCL must stay out: with O_TMPFILE it would forbid giving the file a name later, which
    // giveName does.
    return opened(directory, O_RDWR | O_TMPFILE, fd);
#else
    (void)directory;
    (void)fd;
    return EOPNOTSUPP;
#endif
  }

  int giveName(int fd, const char* path) override {
    if (::linkat(fd, "", AT_FDCWD, path, AT_EMPTY_PATH) == 0) return 0;
    // An empty path needs a privilege (ENOENT without it); the name the
    // descriptor has in /proc does not.
    if (errno != ENOENT) return failure();
    char byNumber[32];
    std::snprintf(byNumber, sizeof byNumber, "/proc/self/fd/%d", fd);
    // The /proc entry is a symbolic link; without AT_SYMLINK_FOLLOW linkat would try to link that
    // entry instead of the open file.
    return ::linkat(AT_FDCWD, byNumber, AT_FDCWD, path, AT_SYMLINK_FOLLOW) != 0 ? failure() : 0;
  }

  int statusOf(int fd, FileStatus& status) override {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return failure();
    fill(status, st);
    return 0;
  }

  int identityOf(int fd, FileIdentity& identity) override {
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0) return failure();
    // The id is two ints; either order makes one number.
    unsigned int halves[2];
    static_assert(sizeof halves == sizeof fs.f_fsid);
    std::memcpy(halves, &fs.f_fsid, sizeof halves);
    // Widened before the shift, as a 32-bit value cannot be shifted by 32. Halves 1 and 2 give
    // 4294967298.
    identity.fileSystem = (static_cast<unsigned long long>(halves[0]) << 32) | halves[1];
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &sx) != 0) return failure();
    identity.inode = sx.stx_ino;
    // The file system may leave out a birth time that was asked for; the mask tells. The times are
    // then 0, so that two such identities still compare equal.
    identity.hasBirth = (sx.stx_mask & STATX_BTIME) != 0;
    identity.birthSeconds = identity.hasBirth ? sx.stx_btime.tv_sec : 0;
    identity.birthNanoseconds = identity.hasBirth ? sx.stx_btime.tv_nsec : 0;
    return 0;
  }

  int entryStatus(const char* path, FileStatus& status) override {
    struct stat st {};
    if (::lstat(path, &st) != 0) return failure();
    fill(status, st);
    return 0;
  }

  int pathStatus(const char* path, FileStatus& status) override {
    struct stat st {};
    if (::stat(path, &st) != 0) return failure();
    fill(status, st);
    return 0;
  }

  int linkTarget(const char* path, std::string& target) override {
    char bytes[4096];
    const ssize_t n = ::readlink(path, bytes, sizeof bytes);
    if (n < 0) return failure();
    // readlink cuts a long target without saying so, so a full buffer may be a cut one. The
    // longest target accepted is 4095 bytes.
    if (static_cast<std::size_t>(n) == sizeof bytes) return ENAMETOOLONG;
    target.assign(bytes, static_cast<std::size_t>(n));
    return 0;
  }

  int readAt(int fd, void* bytes, std::size_t size, FileOffset position,
             std::size_t& got) override {
    // The end of the file is no error: 8 bytes asked for at 6 in a file of 10 give 0 with `got` 4,
    // so the caller must compare `got` with `size`.
    got = 0;
    auto* at = static_cast<unsigned char*>(bytes);
    while (got < size) {
      const ssize_t n = ::pread(fd, at + got, size - got, position + static_cast<FileOffset>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return failure();
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
      // A regular file gives all it has in one read: less means its end.
      if (got < size) break;
    }
    return 0;
  }

  int writeAt(int fd, const void* bytes, std::size_t size, FileOffset position) override {
    return writeAllAt(fd, bytes, size, position);
  }

  int syncFile(int fd) override {
    return retried([&] { return ::fsync(fd); });
  }

  int syncDirectory(const char* path) override {
    Descriptor directory;
    if (const int error = opened(path, O_RDONLY | O_DIRECTORY, directory); error != 0) return error;
    return retried([&] { return ::fsync(directory.get()); });
  }

  int giveOrdinaryPermissions(int fd) override {
    const PermissionBits mask = ::umask(0);
    ::umask(mask);
    // fchmod does not apply the umask, so it is taken off here: with 022, 0666 becomes 0644.
    return ::fchmod(fd, ordinaryFileMode & ~mask) != 0 ? failure() : 0;
  }

  int givePermissions(int fd, PermissionBits permissions) override {
    return ::fchmod(fd, permissions) != 0 ? failure() : 0;
  }

  int makeDirectory(const char* path, PermissionBits permissions) override {
    return ::mkdir(path, permissions) != 0 ? failure() : 0;
  }

  int copyOwnerAndPermissions(int fd, const FileStatus& like) override {
    // Owner first: changing it may clear the setuid and setgid bits. A new
    // file has none of its own, so without them the bits need no call.
    const int ownerRefused = ::fchown(fd, like.owner, like.group) != 0 ? failure() : 0;
    // A mode of 0644 has none of these three bits and is skipped; 04755 is set whole. A failure
    // here is reported ahead of a refused owner.
    if ((like.permissions & 07000) != 0 && ::fchmod(fd, like.permissions) != 0) return failure();
    return ownerRefused;
  }

  int copyAccessList(int from, int to) override {
    // Without `host::` the name would mean this method, which would call itself without end.
    return host::copyAccessList(from, to);
  }

  int copyAttributes(int from, int to) override {
    return host::copyAttributes(from, to);
  }

  int renameOver(const char* from, const char* to) override {
    return ::rename(from, to) != 0 ? failure() : 0;
  }

  int removeFile(const char* path) override {
    return ::unlink(path) != 0 ? failure() : 0;
  }

  int cutTo(int fd, FileOffset size) override {
    return retried([&] { return ::ftruncate(fd, size); });
  }

  int tryLock(int fd, LockKind kind) override {
    // Asking again with the other kind converts the lock already held through this open file.
    const int operation = (kind == LockKind::shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    return retried([&] { return ::flock(fd, operation); });
  }

  int tryRecordLock(int fd, LockKind kind) override {
    // The zero fill matters: an open-file-description lock is refused unless l_pid is 0.
    struct flock lock {};
    lock.l_type = kind == LockKind::shared ? F_RDLCK : F_WRLCK;
    lock.l_whence = SEEK_SET;  // l_start and l_len 0: the whole file, as it grows too
    const int error = retried([&] { return ::fcntl(fd, F_OFD_SETLK, &lock); });
    // A conflicting lock gives EAGAIN or EACCES, as POSIX allows either.
    return error == EACCES || error == EAGAIN ? EWOULDBLOCK : error;
  }

  int unlock(int fd) override {
    return retried([&] { return ::flock(fd, LOCK_UN); });
  }

  int findEntryIgnoringCase(const std::string& directory, const std::string& name,
                            std::string& found) override {
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr) return failure();
    bool any = false;
    int readError = 0;
    for (;;) {
      // readdir gives null both at the end and on an error; only an errno cleared beforehand tells
      // them apart.
      errno = 0;
      const dirent* entry = ::readdir(dir);
      if (entry == nullptr) {
        readError = errno;
        break;
      }
      // Entries come in no set order, so the whole directory is read and the smallest match kept:
      // of "readme", "Readme" and "README", the last wins.
      if (equalIgnoringCase(entry->d_name, name) &&
          (!any || std::strcmp(entry->d_name, found.c_str()) < 0)) {
        found = entry->d_name;
        any = true;
      }
    }
    ::closedir(dir);
    // Saved before closedir, which may change errno. `found` may already hold a match when an
    // error is returned, so it counts only with 0.
    if (readError != 0) return readError;
    return any ? 0 : ENOENT;
  }
};

}  // namespace

FileSystem& realFileSystem() {
  static RealFileSystem system;
  return system;
}

unsigned long processNumber() {
  return static_cast<unsigned long>(::getpid());
}

UserId effectiveUserId() {
  return ::geteuid();
}

void removeFileNow(const char* path) {
  ::unlink(path);
}

int writeAtNow(int fd, const void* bytes, std::size_t size, FileOffset position) {
  return writeAllAt(fd, bytes, size, position);
}

// Tried once, unlike cutTo: an EINTR goes back to the caller.
int truncateNow(int fd, FileOffset size) {
  return ::ftruncate(fd, size) != 0 ? failure() : 0;
}

int syncNow(int fd) {
  return ::fsync(fd) != 0 ? failure() : 0;
}

// The directory is synced only if the name was removed, so that the removal itself outlasts a
// crash.
void removeAndSyncNow(const char* path, const char* directory) {
  if (::unlink(path) != 0) return;
  const int fd = ::open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace kelvndr::host
