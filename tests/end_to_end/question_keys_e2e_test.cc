// The keys a shell user reaches for at the question, on a real terminal and
// under a job-control shell (bash -m): Ctrl-C ends the run as Esc would and
// then by SIGINT, so a loop stops; Ctrl-Z stops it as a job, and after fg
// the question is back. From redirected input both are ordinary keys. And
// the word on the terminal while a lock is waited for, and the keys then:
// Ctrl-C and Ctrl-Z act as at the question, and no other key answers it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "expected_texts.h"
#include "held_process.h"
#include "message_runs.h"
#include "pty_session.h"
#include "run_program.h"

namespace kelvndr::testing {
namespace {

const std::string program = KELVNDR_BINARY;
const std::string bash = "/bin/bash";

// A job-control shell running `script` in the session's terminal.
PtyOptions underShell(const std::string& script, const std::string& directory) {
  return {.args = {"--norc", "--noprofile", "-m", "-c", script}, .directory = directory};
}

// Every file of the folder as it was written.
class QuestionKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"A.MSG", "B.MSG"}) writeFile(dir.file(name), sampleMessage());
  }
  void expectUnchanged() {
    for (const char* name : {"A.MSG", "B.MSG"}) {
      EXPECT_EQ(readFile(dir.file(name)), sampleMessage()) << name;
    }
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"A.MSG", "B.MSG"}));
  }
  TempDir dir;
};

TEST_F(QuestionKeys, CtrlCLeavesTheFileAndEndsBySigint) {
  PtySession session(program, {.args = {"A.MSG"}, .directory = dir.path()});
  ASSERT_TRUE(session.waitForOutput(question)) << session.output();
  session.type("\x03");
  EXPECT_EQ(session.waitForExit(), 128 + SIGINT);
  expectUnchanged();
  EXPECT_TRUE(sameSettings(session.settings(), session.settingsAtStart()));
  // Ended as after Esc: colours off, the line ended.
  EXPECT_TRUE(session.output().ends_with("\x1b[0m")) << session.output();
}

TEST_F(QuestionKeys, CtrlCStopsTheShellsLoop) {
  const std::string script =
      "for f in A.MSG B.MSG; do " + program + " \"$f\"; echo \"after $f\"; done; echo LOOP-ENDED";
  PtySession session(bash, underShell(script, dir.path()));
  ASSERT_TRUE(session.waitForOutput(question)) << session.output();
  session.type("\x03");
  EXPECT_NE(session.waitForExit(), 0);
  EXPECT_EQ(session.output().find("B.MSG Is Ready"), std::string::npos) << session.output();
  EXPECT_EQ(session.output().find("LOOP-ENDED"), std::string::npos) << session.output();
  expectUnchanged();
  EXPECT_TRUE(sameSettings(session.settings(), session.settingsAtStart()));
}

TEST_F(QuestionKeys, CtrlZStopsTheJobAndFgAsksAgain) {
  const std::string script = program + " A.MSG; echo STOPPED; fg; echo \"STATUS=$?\"";
  PtySession session(bash, underShell(script, dir.path()));
  ASSERT_TRUE(session.waitForOutput(question)) << session.output();
  session.type("\x1a");
  ASSERT_TRUE(session.waitForOutput("STOPPED")) << session.output();
  // fg gave the terminal back to the program: it shows the question again,
  // in single-key mode, and Enter now answers it.
  ASSERT_TRUE(session.waitForOutput(question)) << session.output();
  session.type("\r");
  ASSERT_TRUE(session.waitForOutput("STATUS=0")) << session.output();
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_NE(readFile(dir.file("A.MSG")), sampleMessage());
  EXPECT_EQ(readFile(dir.file("B.MSG")), sampleMessage());
  EXPECT_TRUE(sameSettings(session.settings(), session.settingsAtStart()));
}

TEST_F(QuestionKeys, CtrlZPutsTheTerminalBackWhileStopped) {
  PtySession session(program, {.args = {"A.MSG"}, .directory = dir.path()});
  ASSERT_TRUE(session.waitForOutput(question)) << session.output();
  const termios asking = session.settings();
  session.type("\x1a");
  ASSERT_TRUE(session.waitUntilStopped(true));
  EXPECT_TRUE(sameSettings(session.settings(), session.settingsAtStart()));
  session.sendSignal(SIGCONT);
  ASSERT_TRUE(session.waitForOutput(question)) << session.output();
  EXPECT_TRUE(sameSettings(session.settings(), asking));
  session.type("\x1b");
  EXPECT_EQ(session.waitForExit(), 0);
  expectUnchanged();
}

// Both typed while the message is read (the run holds itself there:
// support/stopping_main.cc): Ctrl-C wins, and ends the run at the question
// by SIGINT with the file left alone.
TEST_F(QuestionKeys, CtrlZAndCtrlCTypedWhileTheMessageIsReadEndTheRun) {
  PtySession session(
      KELVNDR_ENDING_BINARY,
      {.args = {"A.MSG"}, .directory = dir.path(), .extraEnv = {"KELVNDR_END_AT=readAt 1 STOP"}});
  ASSERT_TRUE(session.waitUntilStopped(true));
  session.type("\x1a\x03");
  session.sendSignal(SIGCONT);
  EXPECT_EQ(session.waitForExit(), 128 + SIGINT) << session.output();
  expectUnchanged();
  EXPECT_TRUE(sameSettings(session.settings(), session.settingsAtStart()));
}

// Over a slow link a cursor key's bytes come apart: 5 ms between its Esc
// and the rest is one key still, which answers nothing; Enter then does.
TEST_F(QuestionKeys, ACursorKeyWhoseBytesComeApartIsNoEsc) {
  PtySession session(program, {.args = {"A.MSG"}, .directory = dir.path()});
  ASSERT_TRUE(session.waitForOutput(question)) << session.output();
  session.type("\x1b");
  usleep(5000);
  session.type("[A");
  session.type("\r");
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_NE(readFile(dir.file("A.MSG")), sampleMessage()) << session.output();
  EXPECT_NE(session.output().find("Writing Message Information "), std::string::npos);
}

TEST_F(QuestionKeys, FromRedirectedInputCtrlCAndCtrlZAreOrdinaryKeys) {
  const ProgramRun ignored =
      runKelvndr({.args = {"A.MSG"}, .input = "\x03\x1a", .directory = dir.path()});
  EXPECT_EQ(ignored.exitStatus, 0);
  expectUnchanged();
  const ProgramRun thenEnter =
      runKelvndr({.args = {"A.MSG"}, .input = "\x03\x1a\r", .directory = dir.path()});
  EXPECT_EQ(thenEnter.exitStatus, 0);
  EXPECT_NE(readFile(dir.file("A.MSG")), sampleMessage());
  EXPECT_NE(thenEnter.output.find("Writing Message Information "), std::string::npos);
}

// --- the word while waiting for a lock --------------------------------------

const std::string waitingLine = "Waiting For REPLY.MSG (Another Program Has It)\r\n";

// Another run's lock, held by a process of its own: the session's processes
// are forked from the test and would keep a lock of the test's own.
class LockHolder : public HeldProcess {
 public:
  explicit LockHolder(const std::string& path) {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    pid_ = fork();
    if (pid_ == 0) {
      const int fd = open(path.c_str(), O_RDONLY);
      if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
      (void)!write(ready[1], "x", 1);
      for (;;) pause();
    }
    close(ready[1]);
    char c = 0;
    EXPECT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
  }
};

TEST(LockWaitOnTerminal, SaysWhatItWaitsForWhenTheLockIsHeld) {
  TempDir dir;
  writeFile(dir.file("REPLY.MSG"), "text\r\n");
  LockHolder other(dir.file("REPLY.MSG"));
  PtySession session(program, {.args = {"REPLY.MSG", "+ME"}, .directory = dir.path()});
  ASSERT_TRUE(session.waitForOutput(waitingLine)) << session.output();
  other.release();
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_NE(readFile(dir.file("REPLY.MSG")).find(" Written by ME on "), std::string::npos);
  EXPECT_EQ(session.output().find("Waiting For"), session.output().rfind("Waiting For"))
      << "said more than once";
}

// --- the keys while waiting for a lock ---------------------------------------

const std::string waitingForA = "Waiting For A.MSG (Another Program Has It)\r\n";

// What is typed while the run waits is no answer to the question that
// follows: an Enter then leaves the file as it is, and Esc still ends.
TEST_F(QuestionKeys, KeysTypedWhileALockIsAwaitedDoNotAnswer) {
  LockHolder other(dir.file("A.MSG"));
  PtySession session(program, {.args = {"A.MSG"}, .directory = dir.path()});
  ASSERT_TRUE(session.waitForOutput(waitingForA)) << session.output();
  session.type("ls\r");
  other.release();
  ASSERT_TRUE(session.waitForOutput(question)) << session.output();
  EXPECT_FALSE(session.waitForOutput("Writing", 300)) << "a key typed while waiting answered";
  session.type("\x1b");
  EXPECT_EQ(session.waitForExit(), 0);
  expectUnchanged();
  EXPECT_TRUE(sameSettings(session.settings(), session.settingsAtStart()));
}

struct WaitCase {
  const char* name;
  std::vector<std::string> args;
  bool afterEnter;  // the lock is taken once the question is answered
};

void PrintTo(const WaitCase& c, std::ostream* os) {
  *os << c.name;
}

class CtrlCWhileALockIsAwaited : public ::testing::TestWithParam<WaitCase> {};

// The ten-second wait does not hold the user: Ctrl-C ends the run at once,
// by SIGINT, with nothing changed and the terminal as it was.
TEST_P(CtrlCWhileALockIsAwaited, EndsTheRunBySigintWithNothingChanged) {
  const WaitCase& c = GetParam();
  TempDir dir;
  writeFile(dir.file("A.MSG"), sampleMessage());
  std::optional<LockHolder> other;
  if (!c.afterEnter) other.emplace(dir.file("A.MSG"));
  PtySession session(program, {.args = c.args, .directory = dir.path()});
  if (c.afterEnter) {
    ASSERT_TRUE(session.waitForOutput(question)) << session.output();
    other.emplace(dir.file("A.MSG"));
    session.type("\r");
  }
  ASSERT_TRUE(session.waitForOutput(waitingForA)) << session.output();
  session.type("\x03");
  // Well within the wait of ten seconds, which would end with 70.
  EXPECT_EQ(session.waitForExit(5000), 128 + SIGINT) << session.output();
  EXPECT_EQ(readFile(dir.file("A.MSG")), sampleMessage());
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"A.MSG"});
  EXPECT_TRUE(sameSettings(session.settings(), session.settingsAtStart()));
}

INSTANTIATE_TEST_SUITE_P(Waits, CtrlCWhileALockIsAwaited,
                         ::testing::Values(WaitCase{"BeforeTheMessageIsRead", {"A.MSG"}, false},
                                           WaitCase{"BeforeTheRewrite", {"A.MSG"}, true},
                                           WaitCase{"BeforeTheStamp", {"A.MSG", "+ME"}, false}),
                         [](const auto& test) { return std::string(test.param.name); });

// A run started with SIGINT ignored (nohup, a script's `&`) keeps it
// ignored while it waits: Ctrl-C does not end it.
TEST_F(QuestionKeys, CtrlCWhileALockIsAwaitedWithSigintIgnoredAtStartEndsNothing) {
  LockHolder other(dir.file("A.MSG"));
  PtySession session(program,
                     {.args = {"A.MSG"}, .directory = dir.path(), .ignoredSignals = {SIGINT}});
  ASSERT_TRUE(session.waitForOutput(waitingForA)) << session.output();
  session.type("\x03");
  EXPECT_EQ(session.waitForExit(500), -1) << "ended by Ctrl-C";
  other.release();
  ASSERT_TRUE(session.waitForOutput(question)) << session.output();
  session.type("\x1b");
  EXPECT_EQ(session.waitForExit(), 0) << session.output();
  expectUnchanged();
}

TEST_F(QuestionKeys, CtrlZWhileALockIsAwaitedStopsTheJobAndFgWaitsOn) {
  LockHolder other(dir.file("A.MSG"));
  const std::string script = program + " A.MSG +ME; echo STOPPED; fg; echo \"STATUS=$?\"";
  PtySession session(bash, underShell(script, dir.path()));
  ASSERT_TRUE(session.waitForOutput(waitingForA)) << session.output();
  session.type("\x1a");
  ASSERT_TRUE(session.waitForOutput("STOPPED")) << session.output();
  // After fg the run says again what it waits for.
  ASSERT_TRUE(session.waitForOutput(waitingForA)) << session.output();
  other.release();
  ASSERT_TRUE(session.waitForOutput("STATUS=0")) << session.output();
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_NE(readFile(dir.file("A.MSG")).find(" Written by ME on "), std::string::npos);
  EXPECT_EQ(readFile(dir.file("B.MSG")), sampleMessage());
  EXPECT_TRUE(sameSettings(session.settings(), session.settingsAtStart()));
}

TEST(LockWaitOnTerminal, SaysNothingWhenTheLockIsFree) {
  TempDir dir;
  writeFile(dir.file("REPLY.MSG"), "text\r\n");
  PtySession session(program, {.args = {"REPLY.MSG", "+ME"}, .directory = dir.path()});
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_EQ(session.output().find("Waiting For"), std::string::npos) << session.output();
}

}  // namespace
}  // namespace kelvndr::testing
