// The line files against real failures of the host: permissions, a full
// disk, a write-protected disk, no handle left, links and special files.
// Failures that only root can set up (a small file system of its own) are
// skipped with a message otherwise; permission checks that root would pass
// through run in a child process that has given up root.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "file_access_for_tests.h"
#include "files/cleanup_registry.h"
#include "line_files.h"
#include "platform/signals.h"
#include "raises.h"
#include "test_files.h"

namespace kelvndr {
namespace {

using testing::errorRaisedBy;
using testing::fileExists;
using testing::readFile;
using testing::writeFile;
using Lines = std::vector<std::string>;

// Drives the line files into refusals that the host itself produces, then checks both the error
// number raised and what is left on disk. A test sets up its files, provokes the failure in this
// process or in a forked child, and compares contents and directory entries with what they were
// before. A child hands its result back through its exit status, since changes to its memory, user
// or limits stay its own. The tests on a small disk mount a tmpfs inside the scratch directory and
// have to release it again afterwards.
constexpr uid_t nobody = 65534;

// Runs f in a child process, as an unprivileged user when the test runs as
// root; gives the error number it raised (0 for none).
int errorInUnprivilegedChild(const std::function<void()>& f) {
  // The child gets its own copy of the captured objects, so a file that f opens there leaves its
  // number free in the parent. An exit status keeps only eight bits, which the numbers expected
  // here fit into; 200 and 255 stand for a failed setup and a child that did not exit normally.
  const pid_t pid = fork();
  if (pid == 0) {
    // The group goes first, because after setuid the process no longer has the right to change it.
    if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(200);
    const int number = errorRaisedBy(f);
    // _exit runs no destructors, so the fixture's abandonAllFiles is not reached in the child and
    // work under way has to be undone here.
    rollBackEverythingUnderWay();
    _exit(number);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

// The destructor body runs before any member is destroyed, and files goes before dir because it is
// declared after it. Open files are therefore given up while the scratch directory still exists;
// keep that order.
class FileFailuresTest : public ::testing::Test {
 protected:
  ~FileFailuresTest() override { files.abandonAllFiles(); }
  testing::ScratchDir dir;
  LineFiles files{testing::hostAccess()};
};

TEST_F(FileFailuresTest, AReadOnlyFileCannotBeWrittenOrAppendedTo) {
  // The directory is open to everyone, so the refusals below can come only from the mode of the
  // file. Renaming a replacement over it would need no more than write permission on the
  // directory.
  chmod(".", 0777);
  writeFile("MSG.TXT", "kept\r\n");
  chmod("MSG.TXT", 0444);
  EXPECT_EQ(errorInUnprivilegedChild([&] { files.openForWriting("MSG.TXT", 2); }), 75);
  EXPECT_EQ(errorInUnprivilegedChild([&] { files.openForAppending("MSG.TXT", 1); }), 75);
  // Reading succeeds in the same child, which shows that the 75s above are not caused by the path.
  EXPECT_EQ(errorInUnprivilegedChild([&] { files.openForReading("MSG.TXT", 1); }), 0);
  EXPECT_EQ(readFile("MSG.TXT"), "kept\r\n");
  EXPECT_EQ(dir.entries(), Lines{"MSG.TXT"});
}

TEST_F(FileFailuresTest, AFileInADirectoryWithoutWritePermissionIsNotRewritten) {
  // The file itself may be written, but its replacement cannot be made.
  writeFile("MSG.TXT", "kept\r\n");
  chmod("MSG.TXT", 0666);
  // Mode 0555 still lets the child search and list the directory, but not create an entry in it.
  chmod(".", 0555);
  EXPECT_EQ(errorInUnprivilegedChild([&] { files.openForWriting("MSG.TXT", 2); }), 75);
  EXPECT_EQ(errorInUnprivilegedChild([&] { files.openForAppending("NEW.TXT", 1); }), 75);
  EXPECT_EQ(readFile("MSG.TXT"), "kept\r\n");
  EXPECT_EQ(dir.entries(), Lines{"MSG.TXT"});
}

TEST_F(FileFailuresTest, ADirectoryThatMayNotBeSearched) {
  mkdir("locked", 0700);
  writeFile("locked/msg.txt", "x");
  chmod("locked", 0);
  // Leaves "locked" as the one directory that refuses the child.
  chmod(".", 0777);
  EXPECT_EQ(errorInUnprivilegedChild([&] { files.openForReading("LOCKED\\MSG.TXT", 1); }), 75);
}

TEST_F(FileFailuresTest, SpecialFilesAreNoDevicesOfThisProgram) {
  ASSERT_EQ(mkfifo("pipe", 0666), 0);
  // Nothing writes to the FIFO and nothing reads it: opening must not wait.
  EXPECT_EQ(errorRaisedBy([&] { files.openForReading("PIPE", 1); }), 68);
  EXPECT_EQ(errorRaisedBy([&] { files.openForWriting("PIPE", 2); }), 68);
  EXPECT_EQ(errorRaisedBy([&] { files.openForAppending("PIPE", 1); }), 68);
  // The capitals match /dev/null only through the lookup that ignores case, so the device is
  // refused after the lookup too.
  EXPECT_EQ(errorRaisedBy([&] { files.openForReading("/DEV/NULL", 1); }), 68);
  EXPECT_EQ(errorRaisedBy([&] { files.openForWriting("/dev/null", 2); }), 68);
  EXPECT_EQ(dir.entries(), Lines{"pipe"});
}

TEST_F(FileFailuresTest, NoHandleLeft) {
  writeFile("MSG.TXT", "x");
  // The limit and the used-up descriptors belong to the child alone; the test process keeps its
  // own.
  const pid_t pid = fork();
  if (pid == 0) {
    // UndefinedBehaviorSanitizer checks the type of an object with virtual
    // calls through a descriptor of its own the first time it meets the
    // type; it remembers the answer after one call. Each kind is met once,
    // and a failure caught once, before the descriptors run out.
    files.openForReading("MSG.TXT", 1);
    files.closeFile(1);
    files.openForWriting("MSG.TXT", 2);
    files.abandonAllFiles();
    files.openForAppending("MSG.TXT", 3);
    files.abandonAllFiles();
    errorRaisedBy([&] { files.openForReading("MISSING.TXT", 1); });
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    // Only the soft limit is lowered. The loop below then keeps each descriptor it gets, until
    // open fails and every number below 16 is taken.
    limit.rlim_cur = 16;
    setrlimit(RLIMIT_NOFILE, &limit);
    while (open("/dev/null", O_RDONLY) >= 0) {
    }
    // A braced list is evaluated from left to right, so the results line up with the expected
    // numbers. The same shortage gives a different number for each mode, and appending gives 75
    // for an existing and a new file alike.
    const int numbers[] = {errorRaisedBy([&] { files.openForReading("MSG.TXT", 1); }),
                           errorRaisedBy([&] { files.openForWriting("MSG.TXT", 2); }),
                           errorRaisedBy([&] { files.openForAppending("MSG.TXT", 3); }),
                           errorRaisedBy([&] { files.openForAppending("NEW.TXT", 4); })};
    const int expected[] = {53, 67, 75, 75};
    // A failed expectation in the child would not reach the parent's test result, so the
    // comparison travels as exit status 0 or 1.
    _exit(std::memcmp(numbers, expected, sizeof numbers) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "expected 53 for reading, 67 for writing, 75 for appending";
  EXPECT_EQ(dir.entries(), Lines{"MSG.TXT"});
}

TEST_F(FileFailuresTest, ASymbolicLinkIsFollowedAndItsTargetReplaced) {
  mkdir("store", 0755);
  writeFile("store/real.txt", "old\r\n");
  chmod("store/real.txt", 0640);
  ASSERT_EQ(symlink("store/real.txt", "msg.txt"), 0);
  // A relative target counts from the directory of the link, not from the current one:
  // store/chain.txt leads to msg.txt, and that to store/real.txt.
  ASSERT_EQ(symlink("../msg.txt", "store/chain.txt"), 0);
  if (geteuid() == 0) {
    // Only root may give a file away, so the owner is checked further down under the same
    // condition.
    ASSERT_EQ(chown("store/real.txt", 1234, 5678), 0);
  }

  files.openForWriting("STORE\\CHAIN.TXT", 2);
  files.writeLine(2, "new");
  files.closeFile(2);

  EXPECT_EQ(readFile("store/real.txt"), "new\r\n");
  struct stat st {};
  // lstat looks at the link itself and stat at its target, so the pair shows that the link
  // survived and that the new file took over the old mode.
  ASSERT_EQ(lstat("msg.txt", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat("store/real.txt", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (geteuid() == 0) {
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 5678u);
  }
  EXPECT_EQ(dir.entries(), (Lines{"msg.txt", "store"}));
  // The target's directory holds no leftover replacement either.
  EXPECT_EQ(dir.entries("store"), (Lines{"chain.txt", "real.txt"}));

  files.openForAppending("MSG.TXT", 1);
  files.writeText(1, "more");
  files.closeFile(1);
  EXPECT_EQ(readFile("store/real.txt"), "new\r\nmore");
}

TEST_F(FileFailuresTest, AnAbsoluteLinkTargetIsTakenAsItIs) {
  const testing::TempDir elsewhere;
  const std::string real = elsewhere.file("real.txt");
  writeFile(real, "old\r\n");
  mkdir("links", 0755);
  // An absolute target must not be joined to "links", the directory of the link.
  ASSERT_EQ(symlink(real.c_str(), "links/msg.txt"), 0);

  files.openForAppending("LINKS/MSG.TXT", 1);
  files.writeLine(1, "stamp");
  files.closeFile(1);
  EXPECT_EQ(readFile(real), "old\r\nstamp\r\n");

  files.openForWriting("LINKS/MSG.TXT", 2);
  files.writeLine(2, "new");
  files.closeFile(2);
  EXPECT_EQ(readFile(real), "new\r\n");
  EXPECT_EQ(elsewhere.entries(), Lines{"real.txt"});
  EXPECT_EQ(dir.entries("links"), Lines{"msg.txt"});
  struct stat st {};
  ASSERT_EQ(lstat("links/msg.txt", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(FileFailuresTest, ALinkToNothingCreatesItsTarget) {
  // The link dangles: target.txt does not exist until the rewrite is closed, and msg.txt must
  // remain a link.
  ASSERT_EQ(symlink("target.txt", "msg.txt"), 0);
  files.openForWriting("MSG.TXT", 2);
  files.writeLine(2, "made");
  files.closeFile(2);
  EXPECT_EQ(readFile("target.txt"), "made\r\n");
  struct stat st {};
  ASSERT_EQ(lstat("msg.txt", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(FileFailuresTest, AHardLinkedFileComesOutAsANewFile) {
  writeFile("msg.txt", "old\r\n");
  // Both names share one inode. The rewrite puts a new file under msg.txt, so other.txt keeps the
  // old inode with the old text.
  ASSERT_EQ(link("msg.txt", "other.txt"), 0);
  files.openForWriting("MSG.TXT", 2);
  files.writeLine(2, "new");
  files.closeFile(2);
  EXPECT_EQ(readFile("msg.txt"), "new\r\n");
  EXPECT_EQ(readFile("other.txt"), "old\r\n");
}

TEST_F(FileFailuresTest, AFatalSignalWhileWritingLeavesEveryFileAsItWas) {
  writeFile("MSG.TXT", "message\r\n");
  writeFile("STAMP.TXT", "reply\x1a");
  const pid_t pid = fork();
  if (pid == 0) {
    // Installed in the child only, so the test process keeps its own signal handling.
    installSignalHandlers();
    files.openForWriting("MSG.TXT", 2);
    files.writeText(2, std::string(3000, 'w'));
    files.openForAppending("STAMP.TXT", 1);
    files.writeText(1, std::string(3000, 'a'));
    files.openForAppending("NEW.TXT", 3);
    files.writeText(3, std::string(3000, 'n'));
    raise(SIGTERM);
    // Reached only if the signal did not end the child; WIFSIGNALED is then false and the test
    // fails.
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  // The handlers have to let the process die of the signal itself after the rollback, not exit
  // with a status.
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(readFile("MSG.TXT"), "message\r\n");
  EXPECT_EQ(readFile("STAMP.TXT"), "reply\x1a");
  EXPECT_EQ(dir.entries(), (Lines{"MSG.TXT", "STAMP.TXT"}));
}

// A small file system of its own, so that the disk can be made full or
// write-protected. Needs root.
class SmallDiskTest : public FileFailuresTest {
 protected:
  // A skip here leaves out the test body, but TearDown still runs, hence the mounted_ flag.
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    mkdir("disk", 0755);
    if (mount("tmpfs", "disk", "tmpfs", 0, "size=64k,nr_inodes=64") != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    mounted_ = true;
  }
  void TearDown() override {
    // An open file on the tmpfs would keep it busy and umount would fail. The base destructor
    // gives files up too, but runs only after TearDown.
    files.abandonAllFiles();
    if (mounted_) umount("disk");
  }

  // Takes every block that is left.
  static void fill() {
    // Whole blocks go first, then single bytes for any remainder. Free room inside the last block
    // of another file is not taken, which the append test relies on.
    const int fd = open("disk/filler", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string block(4096, 'f');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    while (write(fd, "f", 1) > 0) {
    }
    close(fd);
  }

  bool mounted_ = false;
};

TEST_F(SmallDiskTest, ARewriteThatDoesNotFitLeavesTheOldFile) {
  const std::string old = "old message\r\n" + std::string(3000, 'o');
  writeFile("disk/msg.txt", old);
  fill();
  files.openForWriting("DISK\\MSG.TXT", 2);
  int raised = 0;
  // 200 lines of 1000 characters exceed the 64k disk even when empty, so the loop ends with an
  // error or proves that none came. Which line fails is left open, since text is collected before
  // it is sent.
  for (int i = 0; i < 200 && raised == 0; ++i) {
    raised = errorRaisedBy([&] { files.writeLine(2, std::string(1000, 'n')); });
  }
  EXPECT_EQ(raised, 61);
  // The failed write closed the file and freed its number.
  EXPECT_EQ(errorRaisedBy([&] { files.writeLine(2, "x"); }), 52);
  EXPECT_EQ(readFile("disk/msg.txt"), old);
  EXPECT_EQ(dir.entries("disk"), (Lines{"filler", "msg.txt"}));
}

TEST_F(SmallDiskTest, ARewriteThatFailsAtClosingLeavesTheOldFile) {
  writeFile("disk/msg.txt", "old\r\n");
  fill();
  files.openForWriting("DISK\\MSG.TXT", 2);
  files.writeText(2, std::string(511, 'n'));  // still in the block, sent at the commit
  // Closing is the commit, so a full disk can show up as late as this and the old file must still
  // be in place.
  EXPECT_EQ(errorRaisedBy([&] { files.closeFile(2); }), 61);
  EXPECT_EQ(readFile("disk/msg.txt"), "old\r\n");
  EXPECT_EQ(dir.entries("disk"), (Lines{"filler", "msg.txt"}));
}

TEST_F(SmallDiskTest, AnAppendThatDoesNotFitPutsTheFileBack) {
  std::string before = std::string(4000, 'b') + "\r\n";
  // The file is 4000 + 2 + 40 = 4042 bytes long and its run of 26 bytes begins at offset 4002.
  // With blocks of 4096 bytes there is room up to the block's end even on the full disk, so part
  // of the stamp can overwrite old bytes before space runs out. Those bytes must be restored, not
  // just the length.
  before += std::string(40, '\x1a');  // the append starts inside the old bytes
  writeFile("disk/reply.txt", before);
  fill();
  EXPECT_EQ(errorRaisedBy([&] {
              files.openForAppending("DISK\\REPLY.TXT", 1);
              files.writeLine(1, "");
              files.writeLine(1, std::string(6000, 's'));
              files.closeFile(1);
            }),
            61);
  EXPECT_EQ(readFile("disk/reply.txt"), before);

  // A file that the append created is removed again.
  EXPECT_EQ(errorRaisedBy([&] {
              files.openForAppending("DISK\\NEW.TXT", 1);
              files.writeText(1, std::string(6000, 's'));
              files.closeFile(1);
            }),
            61);
  // The number is free again.
  EXPECT_EQ(errorRaisedBy([&] { files.writeText(1, "x"); }), 52);
  EXPECT_FALSE(fileExists("disk/NEW.TXT"));
  EXPECT_EQ(dir.entries("disk"), (Lines{"filler", "reply.txt"}));
}

TEST_F(SmallDiskTest, NoEntryLeftForANewFile) {
  writeFile("disk/msg.txt", "old\r\n");
  // The mount allows 64 inodes, so creation fails well before 200. The files are empty and take no
  // blocks: entries run out, not space.
  for (int i = 0; i < 200; ++i) {
    const int fd = open(("disk/e" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0) break;
    close(fd);
  }
  // The file exists, but its replacement needs an entry of its own.
  EXPECT_EQ(errorRaisedBy([&] { files.openForWriting("DISK\\MSG.TXT", 2); }), 67);
  EXPECT_EQ(errorRaisedBy([&] { files.openForAppending("DISK\\NEW.TXT", 1); }), 67);
  EXPECT_EQ(readFile("disk/msg.txt"), "old\r\n");
}

TEST_F(SmallDiskTest, AWriteProtectedDisk) {
  writeFile("disk/msg.txt", "old\r\n");
  // A remount changes the flags of the mounted file system and keeps its contents, so msg.txt is
  // still there to be refused.
  ASSERT_EQ(mount("tmpfs", "disk", "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
  EXPECT_EQ(errorRaisedBy([&] { files.openForWriting("DISK\\MSG.TXT", 2); }), 70);
  EXPECT_EQ(errorRaisedBy([&] { files.openForAppending("DISK\\MSG.TXT", 1); }), 70);
  EXPECT_EQ(errorRaisedBy([&] { files.openForAppending("DISK\\NEW.TXT", 1); }), 70);
  EXPECT_EQ(errorRaisedBy([&] { files.openForReading("DISK\\MSG.TXT", 1); }), 0);
  // This open succeeded in the test process itself, not in a child, so number 1 is really in use
  // until it is closed.
  files.closeFile(1);
  EXPECT_EQ(readFile("disk/msg.txt"), "old\r\n");
}

}  // namespace
}  // namespace kelvndr
