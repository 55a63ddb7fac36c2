// Nothing lost when runs meet one file, when a standard descriptor is
// closed, or when two names differ only in case. Real processes on real
// files.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "expected_texts.h"
#include "message_runs.h"
#include "run_program.h"

namespace kelvndr::testing {
namespace {

// The test's own hold on a file: an advisory lock as another run takes it.
class HeldLock {
 public:
  // Read access is enough for flock. O_CLOEXEC matters: a flock lock lasts as long as any
  // duplicate of the descriptor is open, so a copy that lived on in a started program would keep
  // the lock after release().
  explicit HeldLock(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    // Without LOCK_NB the call blocks until the lock is granted, so a constructed HeldLock really
    // holds the file.
    EXPECT_EQ(flock(fd_, LOCK_EX), 0);
  }
  ~HeldLock() { release(); }
  // A copy would close the same descriptor number a second time, perhaps after it had been given
  // to another file.
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  // Closing the one descriptor drops the lock. The -1 makes a second call do nothing, so a test
  // may release early and the destructor still runs.
  void release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Gives a started run time to reach the lock and wait on it.
void letItWait() {
  // This is a pause of 300 ms, not a handshake. A run that starts more slowly finds the lock
  // already released or the new file already in place, so the test still passes but has not
  // exercised the wait.
  usleep(300'000);
}

// --- runs that change one file take turns -----------------------------------

TEST(Locking, StampsStartedTogetherAllLandAsWholeLines) {
  TempDir dir;
  const std::string before = "Reply text.\r\n";
  writeFile(dir.file("REPLY.MSG"), before);
  constexpr int runs = 24;
  std::vector<std::unique_ptr<RunningProgram>> started;
  for (int i = 0; i < runs; ++i) {
    // All the runs are started before any is finished, so they compete for the file. The pointers
    // let the vector grow without moving a running program. The name is typed in lower case, so
    // finding REPLY.MSG is part of each run.
    started.push_back(std::make_unique<RunningProgram>(
        RunOptions{.args = {"reply.msg", "+USER" + std::to_string(i)}, .directory = dir.path()}));
  }
  for (auto& run : started) EXPECT_EQ(run->finish().exitStatus, 0);

  const std::string after = readFile(dir.file("REPLY.MSG"));
  // The old text must still be in front. This is an ASSERT because substr below throws if the file
  // is shorter than that text.
  ASSERT_EQ(after.compare(0, before.size(), before), 0);
  std::vector<std::string> names = stampedNames(after.substr(before.size()), "\r\n");
  // The runs may get the lock in any order, so both lists are sorted. The order is that of text,
  // USER10 before USER2, which is why the expected names are sorted too rather than left in
  // counting order.
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected;
  for (int i = 0; i < runs; ++i) expected.push_back("USER" + std::to_string(i));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
}

TEST(Locking, AQuoteAskedWhileAStampRunsEndsWith70AndKeepsTheStamp) {
  TempDir dir;
  writeFile(dir.file("MSG.TXT"), crLfMessage());
  RunningProgram quote({.args = {"MSG.TXT"}, .directory = dir.path()});
  // Once the question is out, the quote has read the message but not yet rewritten it. The stamp
  // then lands exactly between the two steps.
  ASSERT_TRUE(quote.waitForOutput(question));
  const ProgramRun stamp = runKelvndr({.args = {"MSG.TXT", "+ME"}, .directory = dir.path()});
  EXPECT_EQ(stamp.exitStatus, 0) << stamp.output;
  const std::string stamped = readFile(dir.file("MSG.TXT"));

  quote.sendInput("\r");
  const ProgramRun run = quote.finish();
  EXPECT_EQ(run.exitStatus, 70);
  EXPECT_NE(run.output.find(errorReport(70)), std::string::npos);
  // The refused quote must leave the file as the stamp left it; a rewrite from the text read
  // earlier would lose the stamp.
  EXPECT_EQ(readFile(dir.file("MSG.TXT")), stamped);
  EXPECT_EQ(stampedNames(stamped.substr(crLfMessage().size()), "\r\n"),
            std::vector<std::string>{"ME"});
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"MSG.TXT"});
}

TEST(Locking, TwoQuotesAtOnceQuoteTheFileOnce) {
  TempDir dir;
  writeFile(dir.file("MSG.TXT"), crLfMessage());
  RunningProgram first({.args = {"MSG.TXT"}, .directory = dir.path()});
  RunningProgram second({.args = {"MSG.TXT"}, .directory = dir.path()});
  // Both programs must have asked before either gets its answer. Otherwise the second could read a
  // file that is already quoted, and nothing would be in dispute.
  ASSERT_TRUE(first.waitForOutput(question));
  ASSERT_TRUE(second.waitForOutput(question));
  first.sendInput("\r");
  second.sendInput("\r");
  std::vector<int> statuses = {first.finish().exitStatus, second.finish().exitStatus};
  // Which run wins is open. Sorting turns {70, 0} and {0, 70} into the same list: one success and
  // one refusal.
  std::sort(statuses.begin(), statuses.end());
  EXPECT_EQ(statuses, (std::vector<int>{0, 70}));
  EXPECT_EQ(readFile(dir.file("MSG.TXT")), quotedForm(crLfMessage()));
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"MSG.TXT"});
}

TEST(Locking, AStampWaitsForALockAndGoesOnWhenItIsReleased) {
  TempDir dir;
  writeFile(dir.file("REPLY.MSG"), "text\r\n");
  HeldLock held(dir.file("REPLY.MSG"));
  RunningProgram stamp({.args = {"REPLY.MSG", "+ME"}, .directory = dir.path()});
  letItWait();
  // Nothing may be written while the lock is held, not even part of a stamp.
  EXPECT_EQ(readFile(dir.file("REPLY.MSG")), "text\r\n");
  held.release();
  EXPECT_EQ(stamp.finish().exitStatus, 0);
  // "text\r\n" is 6 bytes, so what follows from offset 6 is the stamp alone.
  EXPECT_EQ(stampedNames(readFile(dir.file("REPLY.MSG")).substr(6), "\r\n"),
            std::vector<std::string>{"ME"});
}

TEST(Locking, ALockHeldPastTheLimitGives70AndChangesNothing) {
  TempDir dir;
  writeFile(dir.file("REPLY.MSG"), "text\r\n");
  writeFile(dir.file("MSG.TXT"), crLfMessage());
  // Both locks are held to the end of the test, so neither run can succeed by waiting. They are
  // declared after dir and so are released before the directory goes.
  HeldLock reply(dir.file("REPLY.MSG"));
  HeldLock message(dir.file("MSG.TXT"));
  // A build whose limit is short enough for a test.
  const ProgramRun stamp = runKelvndr({.args = {"REPLY.MSG", "+ME"},
                                       .directory = dir.path(),
                                       .program = KELVNDR_SHORT_LOCK_BINARY});
  EXPECT_EQ(stamp.exitStatus, 70);
  EXPECT_EQ(stamp.output, reportOnly(70));
  const ProgramRun quote = runKelvndr({.args = {"MSG.TXT"},
                                       .input = "\r",
                                       .directory = dir.path(),
                                       .program = KELVNDR_SHORT_LOCK_BINARY});
  EXPECT_EQ(quote.exitStatus, 70);
  EXPECT_EQ(readFile(dir.file("REPLY.MSG")), "text\r\n");
  EXPECT_EQ(readFile(dir.file("MSG.TXT")), crLfMessage());
  // The list also shows that a run which gave up left no extra file behind.
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"MSG.TXT", "REPLY.MSG"}));
}

TEST(Locking, AStampThatWaitedOnAReplacedFileAppendsToTheNewOne) {
  TempDir dir;
  writeFile(dir.file("REPLY.MSG"), "old\r\n");
  HeldLock held(dir.file("REPLY.MSG"));
  RunningProgram stamp({.args = {"REPLY.MSG", "+ME"}, .directory = dir.path()});
  letItWait();
  // What a rewrite does: a new file renamed over the name, the old one
  // still locked.
  writeFile(dir.file("NEW"), "new\r\n");
  // The lock belongs to the old file, which the test's descriptor keeps alive without a name. A
  // stamp that gets this lock and appends straight away would write to a file that nobody can open
  // by name any more.
  ASSERT_EQ(rename(dir.file("NEW").c_str(), dir.file("REPLY.MSG").c_str()), 0);
  held.release();
  EXPECT_EQ(stamp.finish().exitStatus, 0);
  const std::string after = readFile(dir.file("REPLY.MSG"));
  // Five bytes, "new\r\n", must come first; the stamp is read from offset 5.
  ASSERT_EQ(after.compare(0, 5, "new\r\n"), 0) << after;
  EXPECT_EQ(stampedNames(after.substr(5), "\r\n"), std::vector<std::string>{"ME"});
}

TEST(Locking, AQuoteThatWaitedToReadAReplacedFileReadsTheNewOne) {
  TempDir dir;
  writeFile(dir.file("MSG.TXT"), "old\r\n");
  HeldLock held(dir.file("MSG.TXT"));
  RunningProgram quote({.args = {"MSG.TXT"}, .directory = dir.path()});
  letItWait();
  writeFile(dir.file("NEW"), crLfMessage());
  // The rename happens while the quote waits on the old file's lock, so the lock it is then
  // granted is for a file the name no longer leads to.
  ASSERT_EQ(rename(dir.file("NEW").c_str(), dir.file("MSG.TXT").c_str()), 0);
  held.release();
  // Read from the old file, the question would be about a file no longer
  // there, and the rewrite would end with 70.
  ASSERT_TRUE(quote.waitForOutput(question)) << quote.output();
  quote.sendInput("\r");
  EXPECT_EQ(quote.finish().exitStatus, 0);
  EXPECT_EQ(readFile(dir.file("MSG.TXT")), quotedForm(crLfMessage()));
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"MSG.TXT"});
}

TEST(Locking, TheTenSecondLimitIsNotOverrun) {
  TempDir dir;
  writeFile(dir.file("REPLY.MSG"), "text\r\n");
  HeldLock held(dir.file("REPLY.MSG"));
  // The steady clock is not moved by changes of the system time. The measured span also holds the
  // program's start and end, not just its wait.
  const auto start = std::chrono::steady_clock::now();
  const ProgramRun stamp = runKelvndr({.args = {"REPLY.MSG", "+ME"}, .directory = dir.path()});
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(stamp.exitStatus, 70);
  EXPECT_EQ(readFile(dir.file("REPLY.MSG")), "text\r\n");
  // The pauses between tries grow only up to a short cap: doubling without
  // one would sleep past 16 seconds. A bound a loaded machine keeps.
  EXPECT_LT(waited, std::chrono::seconds(14));
}

// --- closed standard descriptors --------------------------------------------

struct ClosedCase {
  const char* name;
  // The numbers of the standard descriptors the program starts without: 0 input, 1 output, 2
  // errors.
  std::vector<int> closed;
};
void PrintTo(const ClosedCase& c, std::ostream* os) {
  *os << c.name;
}

// A new descriptor gets the lowest free number. With 1 closed, the first file opened could become
// descriptor 1, and text meant for the screen would go into the message.
class ClosedDescriptors : public ::testing::TestWithParam<ClosedCase> {};

TEST_P(ClosedDescriptors, LeaveTheFilesAsTheyWouldBe) {
  const ClosedCase& c = GetParam();
  // Only a closed descriptor 0 changes what the quote does: {0} gives true, {1, 2} gives false and
  // the quote goes ahead unseen.
  const bool inputClosed = std::find(c.closed.begin(), c.closed.end(), 0) != c.closed.end();
  TempDir dir;
  writeFile(dir.file("MSG.TXT"), crLfMessage());
  writeFile(dir.file("REPLY.MSG"), "text\r\n");
  const ProgramRun quote = runKelvndr(
      {.args = {"MSG.TXT"}, .input = "\r", .directory = dir.path(), .closedDescriptors = c.closed});
  const ProgramRun stamp = runKelvndr(
      {.args = {"REPLY.MSG", "+ME"}, .directory = dir.path(), .closedDescriptors = c.closed});
  // Both runs count as successful in each case, also where the question could not be shown or
  // answered.
  EXPECT_EQ(quote.exitStatus, 0);
  EXPECT_EQ(stamp.exitStatus, 0);
  // No input: the question ends the run and the file stays as it is.
  EXPECT_EQ(readFile(dir.file("MSG.TXT")), inputClosed ? crLfMessage() : quotedForm(crLfMessage()));
  // The whole file: the descriptor the program's output would have taken
  // must not be the file's.
  const std::string reply = readFile(dir.file("REPLY.MSG"));
  EXPECT_EQ(reply.substr(0, 6), "text\r\n");
  EXPECT_EQ(stampedNames(reply.substr(6), "\r\n"), std::vector<std::string>{"ME"});
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"MSG.TXT", "REPLY.MSG"}));
}

INSTANTIATE_TEST_SUITE_P(Descriptors, ClosedDescriptors,
                         ::testing::Values(ClosedCase{"Output", {1}}, ClosedCase{"Errors", {2}},
                                           ClosedCase{"OutputAndErrors", {1, 2}},
                                           ClosedCase{"Input", {0}}),
                         [](const auto& param) { return std::string(param.param.name); });

// --- the name as typed wins -------------------------------------------------

TEST(CaseTwins, EachSpellingChangesItsOwnFile) {
  TempDir dir;
  // The two texts differ in their last line, so a run that took the wrong file shows in the
  // comparison. The test needs a file system that tells upper from lower case.
  const std::string lower = crLfMessage() + "lower\r\n";
  const std::string upper = crLfMessage() + "upper\r\n";
  writeFile(dir.file("msg.txt"), lower);
  writeFile(dir.file("MSG.TXT"), upper);

  EXPECT_EQ(runKelvndr({.args = {"msg.txt"}, .input = "\r", .directory = dir.path()}).exitStatus,
            0);
  EXPECT_EQ(readFile(dir.file("msg.txt")), quotedForm(lower));
  EXPECT_EQ(readFile(dir.file("MSG.TXT")), upper);

  EXPECT_EQ(runKelvndr({.args = {"MSG.TXT"}, .input = "\r", .directory = dir.path()}).exitStatus,
            0);
  EXPECT_EQ(readFile(dir.file("MSG.TXT")), quotedForm(upper));

  // The quoted files are read again because their sizes mark where each stamp begins.
  const std::string quotedLower = readFile(dir.file("msg.txt"));
  const std::string quotedUpper = readFile(dir.file("MSG.TXT"));
  EXPECT_EQ(runKelvndr({.args = {"msg.txt", "+ME"}, .directory = dir.path()}).exitStatus, 0);
  EXPECT_EQ(readFile(dir.file("MSG.TXT")), quotedUpper);
  EXPECT_EQ(stampedNames(readFile(dir.file("msg.txt")).substr(quotedLower.size()), "\r\n"),
            std::vector<std::string>{"ME"});
  EXPECT_EQ(runKelvndr({.args = {"MSG.TXT", "+ME"}, .directory = dir.path()}).exitStatus, 0);
  EXPECT_EQ(stampedNames(readFile(dir.file("MSG.TXT")).substr(quotedUpper.size()), "\r\n"),
            std::vector<std::string>{"ME"});
  // Upper-case letters sort before lower-case ones in ASCII, hence MSG.TXT first.
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"MSG.TXT", "msg.txt"}));
}

}  // namespace
}  // namespace kelvndr::testing
