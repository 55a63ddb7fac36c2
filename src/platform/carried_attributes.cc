#include "platform/carried_attributes.h"

#include <acl/libacl.h>
#include <attr/error_context.h>
#include <attr/libattr.h>
#include <fnmatch.h>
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

}  // namespace

int copyAccessList(int from, int to) {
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
