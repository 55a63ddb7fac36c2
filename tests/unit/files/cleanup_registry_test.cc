// The clean-up registry: a replacement and two appends (one to a file it
// creates) under way at once, in a child process each time, when the error
// trap ends the run and when a fatal signal comes; a file being rewritten
// in place when a fatal signal comes; and the trap's walk through the file
// system it was handed. The folder and the files must be as they were.
#include "files/cleanup_registry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/error_trap.h"
#include "console/console.h"
#include "failing_file_system.h"
#include "file_access_for_tests.h"
#include "files/append.h"
#include "files/file_locks.h"
#include "files/file_reading.h"
#include "files/replacement.h"
#include "line_files.h"
#include "platform/signals.h"
#include "test_files.h"

namespace kelvndr {
namespace {

using testing::readFile;
using testing::writeFile;
using Lines = std::vector<std::string>;

const std::string message = "message\r\n";
const std::string reply = std::string(300, 'r') + "\r\n\x1a\x1a";
// More than a block: some of it has reached each file.
const std::string written(200000, 'w');

std::optional<LockedFile> lockedMessage(const FileAccess& access) {
  return openLockedIfThere(access, "MSG.TXT", host::Access::readWrite, host::LockKind::exclusive,
                           Opening::writing);
}

// The three changes, under way.
struct ChangesUnderWay {
  explicit ChangesUnderWay(const FileAccess& access)
      : replacement(access, "MSG.TXT", lockedMessage(access)),
        append(access, "REPLY.TXT", nullptr),
        creation(access, "NEW.TXT", nullptr) {
    replacement.write(written);
    append.write(written);
    creation.write(written);
  }
  Replacement replacement;
  Append append;
  Append creation;
};

enum class WayOut { trap, signal };

// How a child process running `body` ended: its exit status, or 128 and
// the signal. `body` ends the child itself.
int endingOfChild(const std::function<void()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    body();
    _exit(127);  // it did not
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The three changes under way in a child, ended by `way`.
int endingOfChild(WayOut way) {
  return endingOfChild([way] {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    installSignalHandlers();
    startConsole();
    const FileAccess access = testing::hostAccess();
    ChangesUnderWay changes(access);
    if (way == WayOut::signal) raise(SIGTERM);
    runUnderErrorTrap([] { raiseError(ErrorNumber::deviceFault); });
  });
}

class CleanupRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile("MSG.TXT", message);
    writeFile("REPLY.TXT", reply);
  }
  void expectEverythingAsItWas() {
    EXPECT_EQ(readFile("MSG.TXT"), message);
    EXPECT_EQ(readFile("REPLY.TXT"), reply);
    EXPECT_EQ(dir.entries(), (Lines{"MSG.TXT", "REPLY.TXT"}));
  }
  testing::ScratchDir dir;
};

TEST_F(CleanupRegistryTest, TheTrapsWayOutUndoesEveryChangeUnderWay) {
  EXPECT_EQ(endingOfChild(WayOut::trap), 25);
  expectEverythingAsItWas();
}

TEST_F(CleanupRegistryTest, AFatalSignalUndoesEveryChangeUnderWay) {
  EXPECT_EQ(endingOfChild(WayOut::signal), 128 + SIGTERM);
  expectEverythingAsItWas();
}

TEST_F(CleanupRegistryTest, AFatalSignalPutsBackAFileBeingRewrittenInPlace) {
  std::string old;
  for (int i = 0; old.size() < 300000; ++i) old += "old line " + std::to_string(i) + "\r\n";
  writeFile("MSG.TXT", old);
  const int ending = endingOfChild([] {
    installSignalHandlers();
    FileSnapshot snapshot = FileReading(testing::hostAccess(), "MSG.TXT").takeSnapshot();
    // The folder takes no new file.
    testing::FailingFileSystem fs(testing::Call::createNew, 1, EACCES);
    const FileAccess access = testing::accessThrough(fs);
    Replacement replacement(access, std::move(snapshot), std::move(*lockedMessage(access)));
    if (replacement.way() != Replacement::Way::inPlace) _exit(1);
    replacement.write(written);
    raise(SIGTERM);
    _exit(2);
  });
  ASSERT_EQ(ending, 128 + SIGTERM) << "not ended by the signal";
  EXPECT_EQ(readFile("MSG.TXT"), old);
  EXPECT_EQ(dir.entries(), (Lines{"MSG.TXT", "REPLY.TXT"}));
}

TEST_F(CleanupRegistryTest, TheTrapsWalkGoesThroughTheFileSystemItWasHanded) {
  testing::FailingFileSystem fs;
  {
    ChangesUnderWay changes(testing::accessThrough(fs));
    rollBackEverythingUnderWay();
    EXPECT_FALSE(changes.replacement.underWay());
    EXPECT_FALSE(changes.append.underWay());
    EXPECT_FALSE(changes.creation.underWay());
    expectEverythingAsItWas();
  }
  const std::vector<testing::Call> undoing =
      fs.callsAmong({testing::Call::removeFile, testing::Call::cutTo});
  // The two new files removed, the append cut back; once each.
  EXPECT_EQ(undoing.size(), 3u);
}

// After an in-place commit the entry is off the list: the trap's walk puts
// no old bytes back, not even into a file that now has the descriptor the
// rewrite held.
TEST_F(CleanupRegistryTest, AnInPlaceCommitLeavesNothingForTheWalk) {
  std::string old;
  for (int i = 0; old.size() < 300000; ++i) old += "old line " + std::to_string(i) + "\r\n";
  writeFile("MSG.TXT", old);
  FileSnapshot snapshot = FileReading(testing::hostAccess(), "MSG.TXT").takeSnapshot();
  testing::FailingFileSystem fs(testing::Call::createNew, 1, EACCES);
  const FileAccess access = testing::accessThrough(fs);
  std::optional<LockedFile> locked = lockedMessage(access);
  const int heldFd = locked->fd.get();
  Replacement replacement(access, std::move(snapshot), std::move(*locked));
  ASSERT_EQ(replacement.way(), Replacement::Way::inPlace);
  replacement.write(written);
  replacement.commit();
  // The lowest number free again: the one the rewrite held.
  const int reused = open("REPLY.TXT", O_RDWR | O_CLOEXEC);
  ASSERT_EQ(reused, heldFd);
  rollBackEverythingUnderWay();
  close(reused);
  EXPECT_EQ(readFile("MSG.TXT"), written);
  EXPECT_EQ(readFile("REPLY.TXT"), reply);
  EXPECT_EQ(dir.entries(), (Lines{"MSG.TXT", "REPLY.TXT"}));
}

TEST_F(CleanupRegistryTest, ARollbackIsHarmlessWhenNothingIsUnderWay) {
  const FileAccess access = testing::hostAccess();
  Replacement replacement(access, "MSG.TXT", lockedMessage(access));
  replacement.write("new\r\n");
  replacement.commit();
  replacement.rollback();
  Append append(access, "REPLY.TXT", nullptr);
  append.write("stamp\r\n");
  append.commit();
  append.rollback();
  rollBackEverythingUnderWay();
  EXPECT_EQ(readFile("MSG.TXT"), "new\r\n");
  EXPECT_EQ(readFile("REPLY.TXT"), std::string(300, 'r') + "\r\nstamp\r\n");
  EXPECT_EQ(dir.entries(), (Lines{"MSG.TXT", "REPLY.TXT"}));
}

}  // namespace
}  // namespace kelvndr
