// What a rewrite keeps, end to end on real file systems: the access ACL,
// the extended attributes, the owner, group and mode, every hard link; what
// it refuses (a file made append-only or immutable), and a FAT file system,
// which has none of these. On the tests' disk and on a tmpfs of the test's
// own. Set up with the system's tools (setfacl, setfattr, chattr, mkfs.vfat,
// fusefat), each test is skipped, saying why, where a tool is missing or the
// file system refuses what it is asked; a test undoes what it changed.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fault_support.h"

namespace kelvndr::testing {
namespace {

// Runs a shell command, its output dropped, within 20 seconds; whether it
// succeeded.
bool succeeds(const std::string& command) {
  return std::system(("timeout 20 " + command + " >/dev/null 2>&1").c_str()) == 0;
}

// What a shell command prints, within 20 seconds.
std::string printed(const std::string& command) {
  std::string out;
  FILE* pipe = popen(("timeout 20 " + command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return out;
  std::array<char, 512> buffer{};
  std::size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  pclose(pipe);
  return out;
}

bool haveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

#define REQUIRE_TOOL(tool, package) \
  if (!haveTool(tool)) GTEST_SKIP() << (tool) << " is not installed (package " << (package) << ")"

// The quoted path, for a shell.
std::string shellPath(const std::string& path) {
  return "'" + path + "'";
}

// The ACL as getfacl shows it, ids as numbers, no header.
std::string aclOf(const std::string& path) {
  return printed("getfacl -c -n " + shellPath(path));
}

std::optional<std::string> attributeOf(const std::string& path, const char* name) {
  std::string value(256, '\0');
  const ssize_t n = getxattr(path.c_str(), name, value.data(), value.size());
  if (n < 0) return std::nullopt;
  value.resize(static_cast<std::size_t>(n));
  return value;
}

struct stat statusOf(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) throw std::runtime_error("cannot stat " + path);
  return st;
}

ProgramRun quote(const std::string& folder, const std::string& name) {
  return runKelvndr({.args = {name}, .input = "\r", .directory = folder});
}

enum class Where { testDisk, tmpfs };

struct DiskCase {
  const char* name;
  Where where;
};
void PrintTo(const DiskCase& c, std::ostream* os) {
  *os << c.name;
}

class KeptByRewrite : public ::testing::TestWithParam<DiskCase> {
 protected:
  void SetUp() override {
    if (!isRoot()) GTEST_SKIP() << "needs root: other owners and groups, a tmpfs of its own";
    if (GetParam().where == Where::tmpfs) {
      try {
        disk_ = std::make_unique<SmallDisk>(16L << 20);
      } catch (const std::runtime_error& e) {
        GTEST_SKIP() << e.what();
      }
      folder_ = disk_->directory();
    } else {
      temporary_ = std::make_unique<TempDir>();
      folder_ = temporary_->path();
    }
    message_ = folder_ + "/MSG.TXT";
    writeFile(message_, old_);
  }

  // Runs the command, or skips the test where the file system refuses it.
  void setUpWith(const std::string& command) {
    if (!succeeds(command)) GTEST_SKIP() << "refused here: " << command;
  }

  const std::string old_ = messageFile({"Hello all,", "Bring a table.", "Ann", "-- end"});
  std::unique_ptr<SmallDisk> disk_;
  std::unique_ptr<TempDir> temporary_;
  std::string folder_;
  std::string message_;
};

TEST_P(KeptByRewrite, TheAclAndTheAttributesExactlyTheModeAndTheGroupBitsIncluded) {
  REQUIRE_TOOL("setfattr", "attr");
  REQUIRE_TOOL("setfacl", "acl");
  REQUIRE_TOOL("getfacl", "acl");
  ASSERT_EQ(chmod(message_.c_str(), 0640), 0);
  setUpWith("setfacl -m u:1234:rw " + shellPath(message_));
  setUpWith("setfattr -n user.note -v 'for Ann' " + shellPath(message_));
  setUpWith("setfattr -n user.bytes -v 0x00ff0a0d1a " + shellPath(message_));
  const std::string acl = "user::rw-\nuser:1234:rw-\ngroup::r--\nmask::rw-\nother::---\n\n";
  ASSERT_EQ(aclOf(message_), acl);
  const ino_t inode = statusOf(message_).st_ino;

  const ProgramRun run = quote(folder_, "MSG.TXT");
  EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
  EXPECT_EQ(readFile(message_), rewriteOf(old_).file);
  EXPECT_NE(statusOf(message_).st_ino, inode) << "not the new file";
  EXPECT_EQ(aclOf(message_), acl);
  // The group bits show the ACL's mask, as before.
  EXPECT_EQ(statusOf(message_).st_mode & 07777, 0660u);
  EXPECT_EQ(attributeOf(message_, "user.note"), "for Ann");
  EXPECT_EQ(attributeOf(message_, "user.bytes"), std::string("\x00\xff\x0a\x0d\x1a", 5));
  EXPECT_EQ(entriesOf(folder_), std::vector<std::string>{"MSG.TXT"});
}

TEST_P(KeptByRewrite, AFilesOwnAclUnderAFoldersDefaultAcl) {
  REQUIRE_TOOL("setfacl", "acl");
  REQUIRE_TOOL("getfacl", "acl");
  setUpWith("setfacl -d -m u:1234:rwx " + shellPath(folder_));
  ASSERT_EQ(chmod(message_.c_str(), 0600), 0);
  setUpWith("setfacl -m g:1234:r " + shellPath(message_));
  const std::string acl = "user::rw-\ngroup::---\ngroup:1234:r--\nmask::r--\nother::---\n\n";
  ASSERT_EQ(aclOf(message_), acl);

  const ProgramRun run = quote(folder_, "MSG.TXT");
  EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
  EXPECT_EQ(readFile(message_), rewriteOf(old_).file);
  EXPECT_EQ(aclOf(message_), acl);
  EXPECT_EQ(statusOf(message_).st_mode & 07777, 0640u);
}

TEST_P(KeptByRewrite, AFileWithoutAnAclUnderAFoldersDefaultAclComesOutWithNone) {
  REQUIRE_TOOL("setfacl", "acl");
  REQUIRE_TOOL("getfacl", "acl");
  setUpWith("setfacl -d -m u:1234:rwx " + shellPath(folder_));
  ASSERT_EQ(chmod(message_.c_str(), 0644), 0);
  ASSERT_EQ(getxattr(message_.c_str(), "system.posix_acl_access", nullptr, 0), -1);

  const ProgramRun run = quote(folder_, "MSG.TXT");
  EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
  EXPECT_EQ(readFile(message_), rewriteOf(old_).file);
  EXPECT_EQ(getxattr(message_.c_str(), "system.posix_acl_access", nullptr, 0), -1);
  EXPECT_EQ(errno, ENODATA);
  EXPECT_EQ(aclOf(message_), "user::rw-\ngroup::r--\nother::r--\n\n");
  EXPECT_EQ(statusOf(message_).st_mode & 07777, 0644u);
}

// A new file in a setgid folder takes the folder's group: the message's
// own is given back.
TEST_P(KeptByRewrite, TheGroupInASetgidFolderOfAnotherGroup) {
  ASSERT_EQ(chown(folder_.c_str(), 0, 1234), 0);
  ASSERT_EQ(chmod(folder_.c_str(), 02775), 0);
  ASSERT_EQ(chown(message_.c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(message_.c_str(), 0640), 0);

  const ProgramRun run = quote(folder_, "MSG.TXT");
  EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
  EXPECT_EQ(readFile(message_), rewriteOf(old_).file);
  const struct stat after = statusOf(message_);
  EXPECT_EQ(after.st_uid, 0u);
  EXPECT_EQ(after.st_gid, 0u);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
}

// Every name shows the quotation, as the file itself is rewritten; a stamp
// through the other name is seen through both.
TEST_P(KeptByRewrite, TwoHardLinksBothShowTheQuotationOneInode) {
  const std::string other = folder_ + "/OTHER.TXT";
  ASSERT_EQ(link(message_.c_str(), other.c_str()), 0);
  const ino_t inode = statusOf(message_).st_ino;

  const ProgramRun run = quote(folder_, "MSG.TXT");
  EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
  const std::string quoted = rewriteOf(old_).file;
  EXPECT_EQ(readFile(message_), quoted);
  EXPECT_EQ(readFile(other), quoted);
  EXPECT_EQ(statusOf(message_).st_ino, inode);
  EXPECT_EQ(statusOf(other).st_nlink, 2u);

  const ProgramRun stamp = runKelvndr({.args = {"OTHER.TXT", "+ME"}, .directory = folder_});
  EXPECT_EQ(stamp.exitStatus, 0) << stamp.output << stamp.errors;
  const std::string stamped = readFile(other);
  ASSERT_EQ(stamped.compare(0, quoted.size(), quoted), 0);
  EXPECT_EQ(stampedNames(stamped.substr(quoted.size()), "\r\n"), std::vector<std::string>{"ME"});
  EXPECT_EQ(readFile(message_), stamped);
  EXPECT_EQ(statusOf(message_).st_ino, inode);
  EXPECT_EQ(entriesOf(folder_), (std::vector<std::string>{"MSG.TXT", "OTHER.TXT"}));
}

// chattr +a or +i: the file may not be rewritten, in place or by a new one.
// Refused (75), the diagnostic naming the file and the cause, the folder as
// it was.
TEST_P(KeptByRewrite, AnAppendOnlyOrImmutableFileIsRefusedAndLeftAsItWas) {
  REQUIRE_TOOL("chattr", "e2fsprogs");
  for (const char* flag : {"a", "i"}) {
    SCOPED_TRACE(std::string("chattr +") + flag);
    setUpWith(std::string("chattr +") + flag + " " + shellPath(message_));
    const ProgramRun run = quote(folder_, "MSG.TXT");
    const std::string now = readFile(message_);
    const std::vector<std::string> entries = entriesOf(folder_);
    ASSERT_TRUE(succeeds(std::string("chattr -") + flag + " " + shellPath(message_)));
    EXPECT_EQ(run.exitStatus, 75);
    EXPECT_TRUE(endsWith(run.output, "\r\n" + errorReport(75))) << run.output;
    EXPECT_EQ(run.errors, "kelvndr: MSG.TXT: Operation not permitted (error 75)\n");
    EXPECT_EQ(now, old_);
    EXPECT_EQ(entries, std::vector<std::string>{"MSG.TXT"});
  }
}

// Without /etc/xattr.conf libattr's filter would let every attribute
// through; the names that file leaves out are left out all the same. The
// run sees an empty /etc, a tmpfs in a mount namespace of its own.
TEST(KeptByRewriteWithoutXattrConf, TheNamesThatFileLeavesOutAreLeftOutStill) {
  if (!isRoot()) GTEST_SKIP() << "needs root for a mount namespace";
  REQUIRE_TOOL("unshare", "util-linux");
  REQUIRE_TOOL("setfattr", "attr");
  TempDir dir;
  const std::string path = dir.file("MSG.TXT");
  const std::string old = messageFile({"Hello all,", "Ann", "-- end"});
  writeFile(path, old);
  for (const char* name : {"trusted.SGI_ACL_FILE", "user.note"}) {
    if (!succeeds(std::string("setfattr -n ") + name + " -v kept " + shellPath(path))) {
      GTEST_SKIP() << "refused here: the attribute " << name;
    }
  }
  writeFile(dir.file("enter"), "\r");
  writeFile(dir.file("run.sh"),
            "mount -t tmpfs none /etc || exit 99\n"
            "test -e /etc/xattr.conf && exit 98\n"
            "cd " +
                shellPath(dir.path()) + " && " + shellPath(programPath()) +
                " MSG.TXT < enter > /dev/null\n");
  const int status = std::system(
      ("timeout 20 unshare --mount --propagation private sh " + shellPath(dir.file("run.sh")))
          .c_str());
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 99) GTEST_SKIP() << "no tmpfs could be mounted on /etc in a namespace";
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(readFile(path), rewriteOf(old).file);
  EXPECT_EQ(attributeOf(path, "user.note"), "kept");
  EXPECT_EQ(attributeOf(path, "trusted.SGI_ACL_FILE"), std::nullopt);
  EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"MSG.TXT", "enter", "run.sh"}));
}

INSTANTIATE_TEST_SUITE_P(Disks, KeptByRewrite,
                         ::testing::Values(DiskCase{"TheTestsDisk", Where::testDisk},
                                           DiskCase{"Tmpfs", Where::tmpfs}),
                         CaseName());

// --- FAT, through FUSE --------------------------------------------------------

// A vfat image mounted with fusefat: no owners, no permissions, no ACLs,
// no unnamed files. Unmounted and removed at the end.
class FatDisk {
 public:
  FatDisk() {
    image_ = top_.file("fat.img");
    mountPoint_ = top_.file("fat");
    if (mkdir(mountPoint_.c_str(), 0755) != 0)
      throw std::runtime_error("cannot make the mount point");
    if (!succeeds("truncate -s 8M " + shellPath(image_)) ||
        !succeeds("mkfs.vfat " + shellPath(image_))) {
      throw std::runtime_error("mkfs.vfat could not make an image");
    }
    if (!succeeds("fusefat -o rw+ " + shellPath(image_) + " " + shellPath(mountPoint_))) {
      throw std::runtime_error("fusefat could not mount the image");
    }
    mounted_ = true;
  }
  ~FatDisk() {
    if (mounted_) (void)succeeds("fusermount3 -u " + shellPath(mountPoint_));
  }
  FatDisk(const FatDisk&) = delete;
  FatDisk& operator=(const FatDisk&) = delete;
  const std::string& directory() const { return mountPoint_; }

 private:
  TempDir top_;
  std::string image_;
  std::string mountPoint_;
  bool mounted_ = false;
};

TEST(FatFileSystem, AQuoteAndAStampSucceedWhereNoOwnerOrModeCanBeGiven) {
  if (!isRoot()) GTEST_SKIP() << "needs root to mount a FUSE file system";
  for (const char* tool : {"mkfs.vfat", "fusefat", "fusermount3"}) {
    if (!haveTool(tool)) {
      GTEST_SKIP() << tool << " is not installed (packages dosfstools, fusefat, fuse3): "
                   << "no FUSE vfat driver to test with";
    }
  }
  if (access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "no /dev/fuse here";
  std::optional<FatDisk> fat;
  try {
    fat.emplace();
  } catch (const std::runtime_error& e) {
    GTEST_SKIP() << e.what();
  }
  const std::string folder = fat->directory();
  const std::string old = messageFile({"Hello all,", "Bring a table.", "Ann", "-- end"});
  writeFile(folder + "/MESSAGE.TXT", old);

  const ProgramRun run = quote(folder, "MESSAGE.TXT");
  EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
  const std::string quoted = rewriteOf(old).file;
  EXPECT_EQ(readFile(folder + "/MESSAGE.TXT"), quoted);
  EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"MESSAGE.TXT"});

  const ProgramRun stamp = runKelvndr({.args = {"MESSAGE.TXT", "+ME"}, .directory = folder});
  EXPECT_EQ(stamp.exitStatus, 0) << stamp.output << stamp.errors;
  const std::string stamped = readFile(folder + "/MESSAGE.TXT");
  ASSERT_EQ(stamped.compare(0, quoted.size(), quoted), 0);
  EXPECT_EQ(stampedNames(stamped.substr(quoted.size()), "\r\n"), std::vector<std::string>{"ME"});
  EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"MESSAGE.TXT"});
}

// An attribute only root may set (security.*), on a message its owner, who
// is not root, quotes in a folder of theirs: a new file could not be given
// it, so the file itself is rewritten and keeps it, its inode too.
TEST(AttributeOnlyRootSets, StaysOnAFileItsOwnerRewrites) {
  if (!isRoot()) GTEST_SKIP() << "needs root to set a security attribute and run as another user";
  TempDir top;
  chmod(top.path().c_str(), 0755);
  const std::string folder = top.file("msgs");
  mkdir(folder.c_str(), 0755);
  chown(folder.c_str(), nobody, nobody);
  const std::string path = folder + "/MSG.TXT";
  const std::string old = message(30, 50);
  writeFile(path, old);
  chown(path.c_str(), nobody, nobody);
  if (setxattr(path.c_str(), "security.kelvndr-test", "kept", 4, 0) != 0) {
    GTEST_SKIP() << "the file system takes no security attribute: " << std::strerror(errno);
  }
  const ino_t inode = statusOf(path).st_ino;
  const ProgramRun run = runKelvndr({.args = {"MSG.TXT"},
                                     .input = "\r",
                                     .directory = folder,
                                     .userId = static_cast<int>(nobody),
                                     .program = programCopyIn(top.path())});
  EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
  EXPECT_EQ(readFile(path), quotedForm(old));
  EXPECT_EQ(statusOf(path).st_ino, inode);
  EXPECT_EQ(attributeOf(path, "security.kelvndr-test"), std::optional<std::string>("kept"));
  EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"MSG.TXT"});
}

}  // namespace
}  // namespace kelvndr::testing
