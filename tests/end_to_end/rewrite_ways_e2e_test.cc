// How a rewrite is made, seen from outside. A new file takes the message's
// place where the folder allows one: a kill at any moment leaves the
// message old or new and no other name in its folder. Where the folder
// refuses a new file, or a new file could not get the message's owner, the
// message is rewritten in place: the file, its owner, mode, inode and links
// stay, nothing is made in the folder, and a full disk ends with 61 and the
// old bytes. Real processes on real files, whole files compared.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fault_support.h"

namespace kelvndr::testing {
namespace {

constexpr uid_t otherUser = 1234;

// --- a rewrite killed at any moment -----------------------------------------

enum class Where { tmpfs, testDisk };

struct KillCase {
  const char* name;
  Where where;
};
void PrintTo(const KillCase& c, std::ostream* os) {
  *os << c.name;
}

class KilledRewrite : public ::testing::TestWithParam<KillCase> {};

TEST_P(KilledRewrite, LeavesTheMessageOldOrNewAndNoOtherName) {
  const KillCase& c = GetParam();
  std::unique_ptr<SmallDisk> disk;
  std::unique_ptr<TempDir> temporary;
  if (c.where == Where::tmpfs) {
    REQUIRE_ROOT();
    disk = std::make_unique<SmallDisk>(256L << 20);
  } else {
    temporary = std::make_unique<TempDir>();
  }
  const std::string folder = disk ? disk->directory() : temporary->path();
  const std::string path = folder + "/MSG.TXT";
  const std::string old = message(240 * 1024, 100);  // 24 MiB
  const RunOptions options{
      .args = {"MSG.TXT"}, .input = "\r", .directory = folder, .outputPath = "/dev/null"};

  // One whole run: the new bytes, and how long a run takes here.
  writeFile(path, old);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(RunningProgram(options).finish().exitStatus, 0);
  const auto wholeRun = std::chrono::steady_clock::now() - start;
  const std::string quoted = readFile(path);
  ASSERT_NE(quoted, old);

  // Kills spread over a run, from the reading to the last bytes written.
  constexpr int moments = 16;
  for (int moment = 1; moment <= moments; ++moment) {
    SCOPED_TRACE("killed at " + std::to_string(moment) + "/" + std::to_string(moments + 1));
    writeFile(path, old);
    RunningProgram run(options);
    std::this_thread::sleep_for(wholeRun * moment / (moments + 1));
    run.sendSignal(SIGKILL);
    run.finish();
    const std::string now = readFile(path);
    EXPECT_TRUE(now == old || now == quoted) << "a message of " << now.size() << " bytes";
    // The new file has a name only from its link to its rename: a kill in
    // that instant leaves it whole and synced beside the old message.
    // Anything else is litter.
    std::vector<std::string> entries = entriesOf(folder);
    if (entries.size() == 2 && entries[0].starts_with(".MSG.TXT.kelvndr-") && now == old &&
        readFile(folder + "/" + entries[0]) == quoted) {
      entries.erase(entries.begin());
    }
    EXPECT_EQ(entries, std::vector<std::string>{"MSG.TXT"});
    // Each moment judged by itself.
    for (const std::string& name : entriesOf(folder)) {
      if (name != "MSG.TXT") unlink((folder + "/" + name).c_str());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Disks, KilledRewrite,
                         ::testing::Values(KillCase{"Tmpfs", Where::tmpfs},
                                           KillCase{"TheTestsDisk", Where::testDisk}),
                         CaseName());

// --- in place, as a user who may not make the new file ----------------------

// A folder that the program, run as `nobody`, may reach, with a copy of the
// program that it may run.
class UserFolder {
 public:
  explicit UserFolder(mode_t folderMode) {
    chmod(top_.path().c_str(), 0755);
    programCopyIn(top_.path());
    mkdir(folder().c_str(), folderMode);
    chmod(folder().c_str(), folderMode);
  }
  std::string program() const { return top_.file("kelvndr"); }
  std::string folder() const { return top_.file("msgs"); }
  std::string outside(const std::string& name) const { return top_.file(name); }

 private:
  TempDir top_;
};

struct InPlaceCase {
  const char* name;
  std::string message;
  mode_t folderMode;
  uid_t owner;  // of the message
  mode_t fileMode;
};
void PrintTo(const InPlaceCase& c, std::ostream* os) {
  *os << c.name;
}

// A message whose header lines are long: its quoted form is shorter.
std::string messageThatShrinks() {
  std::string bytes = message(30, 50);
  const std::size_t firstLineEnd = bytes.find("\r\n");
  return bytes.insert(firstLineEnd, std::string(6000, '='));
}

class InPlaceRewrite : public ::testing::TestWithParam<InPlaceCase> {};

TEST_P(InPlaceRewrite, KeepsTheFileItsOwnerModeInodeAndLinks) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
  const InPlaceCase& c = GetParam();
  const UserFolder user(c.folderMode);
  const std::string path = user.folder() + "/MSG.TXT";
  const std::string link = user.outside("LINK.TXT");
  writeFile(path, c.message);
  ASSERT_EQ(chown(path.c_str(), c.owner, c.owner), 0);
  ASSERT_EQ(chmod(path.c_str(), c.fileMode), 0);
  ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);

  const ProgramRun run = runKelvndr({.args = {"MSG.TXT"},
                                     .input = "\r",
                                     .directory = user.folder(),
                                     .userId = static_cast<int>(nobody),
                                     .program = user.program()});
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  const std::string quoted = rewriteOf(c.message).file;
  EXPECT_EQ(readFile(path), quoted);
  EXPECT_EQ(readFile(link), quoted);
  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, c.owner);
  EXPECT_EQ(after.st_gid, c.owner);
  EXPECT_EQ(after.st_mode & 07777, c.fileMode);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(entriesOf(user.folder()), std::vector<std::string>{"MSG.TXT"});
}

INSTANTIATE_TEST_SUITE_P(
    Folders, InPlaceRewrite,
    ::testing::Values(
        // A folder of root's, the message the user's own.
        InPlaceCase{"UnwritableFolderMessageGrows", message(30, 50), 0755, nobody, 0640},
        InPlaceCase{"UnwritableFolderMessageShrinks", messageThatShrinks(), 0755, nobody, 0640},
        // Written in several full blocks.
        InPlaceCase{"UnwritableFolderMessageOfManyBlocks", message(4000, 70), 0755, nobody, 0640},
        // A folder anyone may write in, the message another user's: a new
        // file could not be given its owner.
        InPlaceCase{"SharedFolderMessageOfAnotherOwner", message(30, 50), 0777, otherUser, 0666}),
    CaseName());

TEST(InPlaceRewrite, AFullDiskEndsWith61AndKeepsTheOldBytes) {
  REQUIRE_ROOT();
  SmallDisk disk(64L << 20);  // room for a copy of the program, sanitized too
  const std::string program = programCopyIn(disk.directory() + "/..");
  // Three pages but a little: the quoted form needs a fourth.
  std::string old = message(30, 50);
  const std::size_t size = static_cast<std::size_t>(3 * pageSize - 40);
  old.insert(old.find("Line 8 "), std::string(size - old.size(), '='));
  ASSERT_GT(rewriteOf(old).file.size(), static_cast<std::size_t>(3 * pageSize));
  const std::string path = disk.file("MSG.TXT");
  writeFile(path, old);
  ASSERT_EQ(chown(path.c_str(), nobody, nobody), 0);
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  disk.leaveFree(0);

  const ProgramRun run = runKelvndr({.args = {"MSG.TXT"},
                                     .input = "\r",
                                     .directory = disk.directory(),
                                     .userId = static_cast<int>(nobody),
                                     .program = program});
  EXPECT_EQ(run.exitStatus, 61) << run.output;
  EXPECT_TRUE(endsWith(run.output, "\r\n" + errorReport(61))) << run.output;
  EXPECT_EQ(readFile(path), old);
  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(entriesOf(disk.directory()), std::vector<std::string>{"MSG.TXT"});
}

}  // namespace
}  // namespace kelvndr::testing
