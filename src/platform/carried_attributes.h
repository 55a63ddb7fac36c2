// What a file carries besides its bytes, owner and permission bits: its
// access ACL and its extended attributes, copied to a new file that is to
// take its place. libacl and libattr do the copying; this is the one place
// the program calls them. Each call gives 0 or the errno of the first copy
// that failed.
#pragma once

#include <cerrno>

namespace kelvndr::host {

// The first cause among the failures a library tells of one by one (one
// attribute after another): a later failure, for another reason, never
// hides it. A cause of 0 counts as EIO.
class FirstCause {
 public:
  void note(int cause) {
    if (first_ == 0) first_ = cause != 0 ? cause : EIO;
  }
  int first() const { return first_; }

 private:
  int first_ = 0;
};

// Gives the file open as `to` the access ACL of the one open as `from`,
// and with it the permission bits it holds (libacl's perm_copy_fd). Where
// `from` has no ACL, `to` ends with none either: one it inherited from its
// folder's default ACL goes. On a file system without ACLs, the permission
// bits alone.
int copyAccessList(int from, int to);

// Gives `to` every extended attribute of `from` that may be copied
// (libattr's attr_copy_fd). A file system without extended attributes has
// none to copy.
int copyAttributes(int from, int to);

// Whether an attribute of this name is copied: not when libattr's default
// filter leaves it out, which reads /etc/xattr.conf, and never the names
// that Debian's /etc/xattr.conf leaves out, whether or not that file is
// there (without it libattr would copy them all): the ACLs, which
// copyAccessList gives, what only the kernel may write, and the private
// names of other file systems.
bool attributeCopied(const char* name);

}  // namespace kelvndr::host
