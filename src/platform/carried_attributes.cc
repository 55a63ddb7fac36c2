#include "platform/carried_attributes.h"

#include <acl/libacl.h>
#include <attr/error_context.h>
#include <attr/libattr.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <type_traits>

namespace kelvndr::host {

namespace {

// The names Debian's /etc/xattr.conf marks "skip" or "permissions": never
// copied as attributes. The same patterns, so that a host without the file
// copies what one with it does.
constexpr const char* neverCopied[] = {
    "system.nfs4_acl",
    "system.nfs4acl",
    "system.posix_acl_access",
    "system.posix_acl_default",
    "trusted.SGI_ACL_DEFAULT",
    "trusted.SGI_ACL_FILE",
    "trusted.SGI_CAP_FILE",
    "trusted.SGI_DMI_*",
    "trusted.SGI_MAC_FILE",
    "xfsroot.*",
    "user.Beagle.*",
    "security.evm",
    "afs.*",
};

// The libraries tell of a failure through an error context, with errno set
// to its cause; the first cause is kept. Nothing is said: the caller gives
// the number.
struct FirstFailure {
  error_context context{&note, nullptr, nullptr};
  FirstCause cause;

  static void note(error_context* context, const char* /*format*/, ...) {
    reinterpret_cast<FirstFailure*>(context)->cause.note(errno);
  }
  // What a call that gave `returned` failed with: the first cause told, or
  // for a failure not told (libacl's permission bits, where the ACL falls
  // back on them), errno as the call left it.
  int result(int returned) const {
    const int left = errno;
    if (returned == 0) return 0;
    if (cause.first() != 0) return cause.first();
    return left != 0 ? left : EIO;
  }
};
static_assert(std::is_standard_layout_v<FirstFailure>);

// The paths serve the libraries' messages only, which are not made.
constexpr const char* unnamed = "";

int copiedAttribute(const char* name, error_context* /*context*/) {
  return attributeCopied(name) ? 1 : 0;
}

// Whether the file holds an access ACL: false only where it surely holds
// none (a file system without ACLs says otherwise).
bool holdsNoAccessList(int fd) {
  return ::fgetxattr(fd, "system.posix_acl_access", nullptr, 0) < 0 && errno == ENODATA;
}

}  // namespace

int copyAccessList(int from, int to) {
  // Where neither file holds an ACL, libacl makes one of the permission
  // bits of `from` and sets it on `to`, which the kernel takes as a chmod
  // of those bits and stores no ACL: fchmod gives the same, at a fraction
  // of the cost (the ACL's set cost a 100-line quote on tmpfs 5 % of its
  // time). Only without setuid, setgid and sticky bits, which the ACL's
  // set keeps as `to` has them: then `to`, new, has none either.
  if (holdsNoAccessList(from) && holdsNoAccessList(to)) {
    struct stat status {};
    if (::fstat(from, &status) != 0) return errno;
    if ((status.st_mode & 07000) == 0) {
      return ::fchmod(to, status.st_mode & 0777) != 0 ? errno : 0;
    }
  }
  FirstFailure failure;
  return failure.result(perm_copy_fd(unnamed, from, unnamed, to, &failure.context));
}

int copyAttributes(int from, int to) {
  // Most files have no attribute at all: one look says so. libattr would
  // look twice (for the size, then the names) before it found nothing.
  if (::flistxattr(from, nullptr, 0) == 0) return 0;
  FirstFailure failure;
  return failure.result(
      attr_copy_fd(unnamed, from, unnamed, to, &copiedAttribute, &failure.context));
}

bool attributeCopied(const char* name) {
  for (const char* pattern : neverCopied) {
    if (::fnmatch(pattern, name, 0) == 0) return false;
  }
  // No context: a settings file that cannot be read is no failure of the
  // copy (libattr then copies every name).
  return attr_copy_check_permissions(name, nullptr) != 0;
}

}  // namespace kelvndr::host
