// Failures from outside the program that need no disk of their own:
// standard output that takes nothing, a message file that cannot be
// written, and signals at the question and while the file is written. Each
// run must end with the right error number or signal and leave the message
// file as it was (or, for a run that succeeds, as the rewrite makes it),
// with no temporary file.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <ostream>

#include "fault_support.h"

namespace kelvndr::testing {
namespace {

// --- standard output that takes nothing -------------------------------------

struct LostOutput {
  const char* name;
  bool stamp;
  bool closedPipe;  // otherwise /dev/full
};
void PrintTo(const LostOutput& c, std::ostream* os) {
  *os << c.name;
}

class LostOutputTest : public ::testing::TestWithParam<LostOutput> {};

// Console output that fails is lost; the work is done all the same.
TEST_P(LostOutputTest, TheFileIsStillWritten) {
  const LostOutput& c = GetParam();
  TempDir dir;
  const std::string bytes = message(30, 50);
  writeFile(dir.file("MSG.TXT"), bytes);
  RunOptions options{.args = {"MSG.TXT"}, .input = "\r", .directory = dir.path()};
  if (c.stamp) options.args.push_back("+ME");
  int pipeEnds[2] = {-1, -1};
  if (c.closedPipe) {
    ASSERT_EQ(pipe(pipeEnds), 0);
    close(pipeEnds[0]);
    options.outputFd = pipeEnds[1];
  } else {
    options.outputPath = "/dev/full";
  }
  const ProgramRun run = runKelvndr(options);
  if (pipeEnds[1] >= 0) close(pipeEnds[1]);

  EXPECT_EQ(run.exitStatus, 0);
  const std::string now = readFile(dir.file("MSG.TXT"));
  if (c.stamp) {
    EXPECT_EQ(now.substr(0, bytes.size() + 2), bytes + "\r\n");
    EXPECT_NE(now.find("\xae\xae Written by ME on ", bytes.size()), std::string::npos);
  } else {
    EXPECT_EQ(now, rewriteOf(bytes).file);
  }
  EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"MSG.TXT"});
}

INSTANTIATE_TEST_SUITE_P(Outputs, LostOutputTest,
                         ::testing::Values(LostOutput{"QuoteToDevFull", false, false},
                                           LostOutput{"QuoteToClosedPipe", false, true},
                                           LostOutput{"StampToDevFull", true, false},
                                           LostOutput{"StampToClosedPipe", true, true}),
                         CaseName());

// --- a message file that cannot be written ----------------------------------

enum class Obstacle { directory, readOnlyDisk, readOnlyFile };

struct Unwritable {
  const char* name;
  Obstacle obstacle;
  bool stamp;
  bool newFile;  // stamp mode on a name that is not there yet
  int number;
  bool askedFirst;  // quote mode reads the file and asks before it fails
};
void PrintTo(const Unwritable& c, std::ostream* os) {
  *os << c.name;
}

class UnwritableTest : public ::testing::TestWithParam<Unwritable> {};

TEST_P(UnwritableTest, FailsAndLeavesEverythingAsItWas) {
  REQUIRE_ROOT();
  const Unwritable& c = GetParam();
  const std::string bytes = message(30, 50);
  SmallDisk disk(64L << 20);  // room for a copy of the program
  RunOptions options{.args = {"MSG.TXT"}, .input = "\r", .directory = disk.directory()};
  if (c.stamp) options.args.push_back("+ME");
  if (c.newFile) options.args[0] = "NEW.MSG";

  switch (c.obstacle) {
    case Obstacle::directory:
      ASSERT_EQ(mkdir(disk.file("MSG.TXT").c_str(), 0755), 0);
      writeFile(disk.file("MSG.TXT") + "/INSIDE", bytes);
      break;
    case Obstacle::readOnlyDisk:
      writeFile(disk.file("MSG.TXT"), bytes);
      disk.makeReadOnly();
      break;
    case Obstacle::readOnlyFile:
      // Permission bits bind only a user other than root.
      writeFile(disk.file("MSG.TXT"), bytes);
      ASSERT_EQ(chmod(disk.file("MSG.TXT").c_str(), 0444), 0);
      ASSERT_EQ(chown(disk.directory().c_str(), nobody, nobody), 0);
      options.userId = static_cast<int>(nobody);
      options.program = programCopyIn(disk.directory() + "/..");
      break;
  }
  const std::vector<std::string> before = entriesOf(disk.directory());
  const ProgramRun run = runKelvndr(options);

  EXPECT_EQ(run.exitStatus, c.number) << run.output;
  EXPECT_TRUE(endsWith(run.output, "\r\n" + errorReport(c.number))) << run.output;
  EXPECT_EQ(run.output.find(question) != std::string::npos, c.askedFirst) << run.output;
  EXPECT_EQ(entriesOf(disk.directory()), before);
  if (c.obstacle == Obstacle::directory) {
    EXPECT_EQ(readFile(disk.file("MSG.TXT") + "/INSIDE"), bytes);
  } else {
    EXPECT_EQ(readFile(disk.file("MSG.TXT")), bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnwritableTest,
    ::testing::Values(
        Unwritable{"QuoteDirectory", Obstacle::directory, false, false, 75, false},
        Unwritable{"StampDirectory", Obstacle::directory, true, false, 75, false},
        Unwritable{"QuoteReadOnlyDisk", Obstacle::readOnlyDisk, false, false, 70, true},
        Unwritable{"StampReadOnlyDisk", Obstacle::readOnlyDisk, true, false, 70, false},
        Unwritable{"StampNewFileReadOnlyDisk", Obstacle::readOnlyDisk, true, true, 70, false},
        Unwritable{"QuoteReadOnlyFile", Obstacle::readOnlyFile, false, false, 75, true},
        Unwritable{"StampReadOnlyFile", Obstacle::readOnlyFile, true, false, 75, false}),
    CaseName());

// --- signals ----------------------------------------------------------------

struct SignalCase {
  const char* name;
  int signal;
  bool whileWriting;  // otherwise at the question
};
void PrintTo(const SignalCase& c, std::ostream* os) {
  *os << c.name;
}

class SignalTest : public ::testing::TestWithParam<SignalCase> {};

// While writing: a message of 10 MiB has far more copy dots than a pipe
// holds, and the test stops reading once the first one has come, so the
// program is still writing when the signal arrives.
TEST_P(SignalTest, EndsByTheSignalAndKeepsTheMessage) {
  const SignalCase& c = GetParam();
  TempDir dir;
  const std::string bytes = c.whileWriting ? message(100 * 1024, 100) : message(30, 50);
  writeFile(dir.file("MSG.TXT"), bytes);

  RunningProgram program({.args = {"MSG.TXT"}, .directory = dir.path()});
  ASSERT_TRUE(program.waitForOutput(question)) << program.output();
  if (c.whileWriting) {
    program.sendInput("\r");
    ASSERT_TRUE(program.waitForOutput(writingMessage + ".")) << program.output();
  }
  program.sendSignal(c.signal);
  const ProgramRun run = program.finish();

  EXPECT_EQ(run.exitStatus, 128 + c.signal);
  EXPECT_EQ(readFile(dir.file("MSG.TXT")), bytes);
  if (c.signal == SIGKILL) {
    // Nothing could clean up; whatever was left does not stop the next run.
    const ProgramRun again =
        runKelvndr({.args = {"MSG.TXT"}, .input = "\r", .directory = dir.path()});
    EXPECT_EQ(again.exitStatus, 0);
    EXPECT_EQ(readFile(dir.file("MSG.TXT")).substr(0, marker.size() + 2), marker + "\r\n");
  } else {
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"MSG.TXT"});
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalTest,
                         ::testing::Values(SignalCase{"TermAtTheQuestion", SIGTERM, false},
                                           SignalCase{"KillAtTheQuestion", SIGKILL, false},
                                           SignalCase{"TermWhileWriting", SIGTERM, true},
                                           SignalCase{"KillWhileWriting", SIGKILL, true},
                                           SignalCase{"HangUpWhileWriting", SIGHUP, true}),
                         CaseName());

// A signal the program was started with ignored (nohup ignores SIGHUP, a
// script's `&` SIGINT and SIGQUIT) stays ignored: the question stays, and
// Enter then rewrites.
TEST(SignalsIgnoredAtStart, StayIgnored) {
  TempDir dir;
  const std::string bytes = message(30, 50);
  writeFile(dir.file("MSG.TXT"), bytes);
  const std::vector<int> ignored = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
  RunningProgram program({.args = {"MSG.TXT"}, .directory = dir.path(), .ignoredSignals = ignored});
  ASSERT_TRUE(program.waitForOutput(question)) << program.output();
  for (const int sig : ignored) program.sendSignal(sig);
  program.sendInput("\r");
  const ProgramRun run = program.finish();
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(readFile(dir.file("MSG.TXT")), rewriteOf(bytes).file);
}

// An interrupt is no way out: the question stays, and Enter then rewrites.
TEST(Interrupt, IsIgnoredAtTheQuestion) {
  TempDir dir;
  const std::string bytes = message(30, 50);
  writeFile(dir.file("MSG.TXT"), bytes);
  RunningProgram program({.args = {"MSG.TXT"}, .directory = dir.path()});
  ASSERT_TRUE(program.waitForOutput(question)) << program.output();
  program.sendSignal(SIGINT);
  program.sendInput("\r");
  const ProgramRun run = program.finish();
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(readFile(dir.file("MSG.TXT")), rewriteOf(bytes).file);
}

}  // namespace
}  // namespace kelvndr::testing
