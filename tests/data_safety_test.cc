// Nothing lost when runs meet one file, when a message has Unix line ends,
// when a standard descriptor is closed, or when two names differ only in
// case. Real processes on real files.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "expected_texts.h"
#include "run_program.h"

namespace kelvndr::testing {
namespace {

// The base message for the quote tests. Their Unix and longer variants are built from it, so the
// text stays the same and a comparison shows differences in line ends or added bytes alone.
std::string crLfMessage() {
  return messageFile({"Hello all,", "Bring a table.", "", "Ann", "-- end"});
}

// Drops each CR, a lone one as well as one before an LF: "a\r\nb\r" becomes "a\nb".
std::string withLineFeedsOnly(std::string bytes) {
  std::string out;
  for (const char c : bytes) {
    if (c != '\r') out += c;
  }
  return out;
}

// The file that quote mode makes of `bytes`, answered with Enter.
std::string quotedForm(const std::string& bytes) {
  // The run gets a directory of its own, so the caller's files stay untouched. The result is the
  // program's own output in an undisturbed run: comparing with it shows that a disturbed run came
  // out the same, not that the quote's layout is right.
  TempDir dir;
  writeFile(dir.file("MSG.TXT"), bytes);
  const ProgramRun run = runKelvndr({.args = {"MSG.TXT"}, .input = "\r", .directory = dir.path()});
  // EXPECT and not ASSERT, since ASSERT returns without a value and so compiles only in functions
  // that return void.
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  return readFile(dir.file("MSG.TXT"));
}

// The stamp lines appended, each after its empty line, with `end` as the
// line end; the names they carry, in order.
std::vector<std::string> stampedNames(const std::string& appended, const std::string& end) {
  // One match spans the end of the empty line, the blanks, the stamp text and its own line end.
  // Group 1 is the name.
  const std::regex stamp(end +
                         " *\xae\xae Written by (\\S*) on \\d\\d-\\d\\d-\\d{4} at "
                         "\\d\\d:\\d\\d:\\d\\d \xaf\xaf" +
                         end);
  std::vector<std::string> names;
  // Where the next match has to begin. A regex search skips bytes that do not fit, so torn or
  // mixed lines would go unnoticed without this: a first match of length n at 0 forces the second
  // to start at n.
  std::size_t expectedAt = 0;
  for (auto m = std::sregex_iterator(appended.begin(), appended.end(), stamp);
       m != std::sregex_iterator(); ++m) {
    EXPECT_EQ(static_cast<std::size_t>(m->position()), expectedAt) << "not whole lines";
    expectedAt = static_cast<std::size_t>(m->position() + m->length());
    names.push_back((*m)[1]);
  }
  // Also fails when bytes were appended but no stamp matched, as expectedAt is then still 0. Empty
  // input passes and gives an empty list.
  EXPECT_EQ(expectedAt, appended.size()) << "bytes after the last stamp";
  return names;
}

// The test's own hold on a file: an advisory lock as another run takes it.
class HeldLock {
 public:
  // The file must exist already, as nothing here creates it. Close-on-exec matters: a flock lock
  // belongs to the open file description, so a started program that inherited the descriptor would
  // keep the lock alive after release() closes this one.
  explicit HeldLock(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(flock(fd_, LOCK_EX), 0);
  }
  ~HeldLock() { release(); }
  // A copy would hold the same descriptor number, and the second destructor would close it again,
  // perhaps after another file had got that number.
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  // Closing the descriptor gives up the lock. Setting -1 makes a further call do nothing, so a
  // test may release early and leave the destructor to run as usual.
  void release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Gives a started run time to reach the lock and wait on it.
void letItWait() {
  // 0.3 seconds, a guess at enough time and not a signal from the run. A slower run would take the
  // lock after its release, and the test would then pass without having exercised the wait.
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
    // The lower-case spelling has to find REPLY.MSG; a stamp put in a new reply.msg would be
    // absent from the names read below. All runs are started before the first finish(), so that
    // they overlap.
    started.push_back(std::make_unique<RunningProgram>(
        RunOptions{.args = {"reply.msg", "+USER" + std::to_string(i)}, .directory = dir.path()}));
  }
  for (auto& run : started) EXPECT_EQ(run->finish().exitStatus, 0);

  const std::string after = readFile(dir.file("REPLY.MSG"));
  // ASSERT, because substr below throws when the file has become shorter than what it held before.
  ASSERT_EQ(after.compare(0, before.size(), before), 0);
  std::vector<std::string> names = stampedNames(after.substr(before.size()), "\r\n");
  // The order in which the runs get their turn is open, so both lists are sorted. They sort as
  // strings, USER10 before USER2, which is harmless as long as both sides do it. A lost or doubled
  // stamp still shows.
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
  // The stamp may start only now: at the question the quote has read the message without the
  // stamp, which makes its later rewrite the one that could lose it.
  ASSERT_TRUE(quote.waitForOutput(question));
  const ProgramRun stamp = runKelvndr({.args = {"MSG.TXT", "+ME"}, .directory = dir.path()});
  EXPECT_EQ(stamp.exitStatus, 0) << stamp.output;
  const std::string stamped = readFile(dir.file("MSG.TXT"));

  quote.sendInput("\r");
  const ProgramRun run = quote.finish();
  EXPECT_EQ(run.exitStatus, 70);
  EXPECT_NE(run.output.find(errorReport(70)), std::string::npos);
  EXPECT_EQ(readFile(dir.file("MSG.TXT")), stamped);
  EXPECT_EQ(stampedNames(stamped.substr(crLfMessage().size()), "\r\n"),
            std::vector<std::string>{"ME"});
  // The directory listing shows that the refused rewrite left no extra file behind.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"MSG.TXT"});
}

TEST(Locking, TwoQuotesAtOnceQuoteTheFileOnce) {
  TempDir dir;
  writeFile(dir.file("MSG.TXT"), crLfMessage());
  RunningProgram first({.args = {"MSG.TXT"}, .directory = dir.path()});
  RunningProgram second({.args = {"MSG.TXT"}, .directory = dir.path()});
  // Both runs must be at the question before either is answered. Otherwise the second could read
  // the file already quoted and never compete for the rewrite.
  ASSERT_TRUE(first.waitForOutput(question));
  ASSERT_TRUE(second.waitForOutput(question));
  first.sendInput("\r");
  second.sendInput("\r");
  // Either run may win, so the statuses are sorted before comparing: one 0 and one 70, whichever
  // came first.
  std::vector<int> statuses = {first.finish().exitStatus, second.finish().exitStatus};
  std::sort(statuses.begin(), statuses.end());
  EXPECT_EQ(statuses, (std::vector<int>{0, 70}));
  // Equal to the result of a single run, so the loser has not quoted the quoted text again.
  EXPECT_EQ(readFile(dir.file("MSG.TXT")), quotedForm(crLfMessage()));
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"MSG.TXT"});
}

TEST(Locking, AStampWaitsForALockAndGoesOnWhenItIsReleased) {
  TempDir dir;
  writeFile(dir.file("REPLY.MSG"), "text\r\n");
  // Taken before the run starts, so the stamp cannot get in ahead of it.
  HeldLock held(dir.file("REPLY.MSG"));
  RunningProgram stamp({.args = {"REPLY.MSG", "+ME"}, .directory = dir.path()});
  letItWait();
  EXPECT_EQ(readFile(dir.file("REPLY.MSG")), "text\r\n");
  held.release();
  EXPECT_EQ(stamp.finish().exitStatus, 0);
  // 6 is the length of "text\r\n"; what follows must be the stamp alone.
  EXPECT_EQ(stampedNames(readFile(dir.file("REPLY.MSG")).substr(6), "\r\n"),
            std::vector<std::string>{"ME"});
}

TEST(Locking, ALockHeldPastTheLimitGives70AndChangesNothing) {
  TempDir dir;
  writeFile(dir.file("REPLY.MSG"), "text\r\n");
  writeFile(dir.file("MSG.TXT"), crLfMessage());
  // Each of the two runs below works on a different file, so each file needs its own lock. Both
  // stay held to the end of the test.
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
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"MSG.TXT", "REPLY.MSG"}));
}

TEST(Locking, AStampThatWaitedOnAReplacedFileAppendsToTheNewOne) {
  TempDir dir;
  writeFile(dir.file("REPLY.MSG"), "old\r\n");
  // The lock is on the file itself, not on its name, so it stays with the old file after the
  // rename below.
  HeldLock held(dir.file("REPLY.MSG"));
  RunningProgram stamp({.args = {"REPLY.MSG", "+ME"}, .directory = dir.path()});
  letItWait();
  // What a rewrite does: a new file renamed over the name, the old one
  // still locked.
  writeFile(dir.file("NEW"), "new\r\n");
  ASSERT_EQ(rename(dir.file("NEW").c_str(), dir.file("REPLY.MSG").c_str()), 0);
  held.release();
  EXPECT_EQ(stamp.finish().exitStatus, 0);
  const std::string after = readFile(dir.file("REPLY.MSG"));
  // A stamp written through a descriptor opened before the rename would land in the old file,
  // which no longer has a name, and the list of names below would be empty. 5 is the length of
  // "new\r\n".
  ASSERT_EQ(after.compare(0, 5, "new\r\n"), 0) << after;
  EXPECT_EQ(stampedNames(after.substr(5), "\r\n"), std::vector<std::string>{"ME"});
}

// --- messages with Unix line ends -------------------------------------------

TEST(LineFeedFiles, AreQuotedWithLineFeedsAndRefusedTheSecondTime) {
  TempDir dir;
  const std::string lf = withLineFeedsOnly(crLfMessage());
  writeFile(dir.file("MSG.TXT"), lf);
  const ProgramRun run = runKelvndr({.args = {"MSG.TXT"}, .input = "\n", .directory = dir.path()});
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  const std::string quoted = readFile(dir.file("MSG.TXT"));
  // The expected text is the CR LF quote with its CRs dropped, so the two forms may differ in
  // nothing but line ends.
  EXPECT_EQ(quoted, withLineFeedsOnly(quotedForm(crLfMessage())));
  EXPECT_NE(quoted.find("Hello all,\nBring a table.\n"), std::string::npos);

  const ProgramRun again =
      runKelvndr({.args = {"MSG.TXT"}, .input = "\n", .directory = dir.path()});
  EXPECT_EQ(again.exitStatus, 0);
  EXPECT_NE(again.output.find("Already Kelvandered"), std::string::npos);
  EXPECT_EQ(readFile(dir.file("MSG.TXT")), quoted);
}

struct LineEndCase {
  const char* name;
  // "none" means that no file exists before the run; an empty string means a file of 0 bytes.
  std::string before;  // the reply before the stamp
  const char* end;     // the line end the stamp gets
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of a dump
// of its bytes.
void PrintTo(const LineEndCase& c, std::ostream* os) {
  *os << c.name;
}

class StampLineEnds : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(StampLineEnds, FollowTheFile) {
  const LineEndCase& c = GetParam();
  TempDir dir;
  if (c.before != "none") writeFile(dir.file("REPLY.MSG"), c.before);
  // What stays: all of it, or what lies before an end-of-file byte.
  const std::string before = c.before == "none" ? "" : c.before.substr(0, c.before.find('\x1a'));
  EXPECT_EQ(runKelvndr({.args = {"REPLY.MSG", "+ME"}, .directory = dir.path()}).exitStatus, 0);
  const std::string after = readFile(dir.file("REPLY.MSG"));
  // For "one\x1a\n" the part that stays is "one": the stamp takes the place of the end-of-file
  // byte and what follows it. Without such a byte find gives npos and substr keeps the whole text.
  ASSERT_EQ(after.compare(0, before.size(), before), 0);
  EXPECT_EQ(stampedNames(after.substr(before.size()), c.end), std::vector<std::string>{"ME"});
}

// LF is expected just where the text before any end-of-file byte has an LF and no CR. One CR LF
// among bare LFs is enough for CR LF, and so is having no line end at all.
INSTANTIATE_TEST_SUITE_P(
    Files, StampLineEnds,
    ::testing::Values(LineEndCase{"LineFeedFile", "one\ntwo\n", "\n"},
                      LineEndCase{"OneCarriageReturnAnywhere", "one\ntwo\r\nthree\n", "\r\n"},
                      LineEndCase{"NewFile", "none", "\r\n"}, LineEndCase{"EmptyFile", "", "\r\n"},
                      LineEndCase{"LineFeedOnlyAfterTheEndOfFileByte", "one\x1a\n", "\r\n"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(LineFeedFiles, ACarriageReturnAnywhereKeepsTheCarriageReturnRules) {
  // Read by today's rules: the LFs are characters of one line.
  const std::string oneCr = withLineFeedsOnly(crLfMessage()) + "last\r";
  const std::string quoted = quotedForm(oneCr);
  // The first LF must be the one in the first CR LF, so no bare LF comes before it. If neither is
  // found, npos + 1 wraps to 0 and the check fails.
  EXPECT_EQ(quoted.find('\n'), quoted.find("\r\n") + 1);
  // Closes the one gap in the check above: with no CR LF, an LF at position 0 would also compare
  // equal.
  EXPECT_NE(quoted.find("\r\n"), std::string::npos);
  // And an LF only after the end-of-file byte makes no LF file.
  const std::string afterEnd = quotedForm(crLfMessage().substr(0, 10) + "\x1a\n\n");
  EXPECT_EQ(afterEnd, quotedForm(crLfMessage().substr(0, 10)));
}

// --- closed standard descriptors --------------------------------------------

struct ClosedCase {
  const char* name;
  // Descriptor numbers closed in the started program: 0 input, 1 output, 2 errors.
  std::vector<int> closed;
};
void PrintTo(const ClosedCase& c, std::ostream* os) {
  *os << c.name;
}

class ClosedDescriptors : public ::testing::TestWithParam<ClosedCase> {};

// A newly opened file gets the lowest free descriptor number. With 1 closed, the message itself
// could become descriptor 1 and receive the screen text, so the files are compared in full after
// each run.
TEST_P(ClosedDescriptors, LeaveTheFilesAsTheyWouldBe) {
  const ClosedCase& c = GetParam();
  const bool inputClosed = std::find(c.closed.begin(), c.closed.end(), 0) != c.closed.end();
  TempDir dir;
  writeFile(dir.file("MSG.TXT"), crLfMessage());
  writeFile(dir.file("REPLY.MSG"), "text\r\n");
  const ProgramRun quote = runKelvndr(
      {.args = {"MSG.TXT"}, .input = "\r", .directory = dir.path(), .closedDescriptors = c.closed});
  const ProgramRun stamp = runKelvndr(
      {.args = {"REPLY.MSG", "+ME"}, .directory = dir.path(), .closedDescriptors = c.closed});
  EXPECT_EQ(quote.exitStatus, 0);
  EXPECT_EQ(stamp.exitStatus, 0);
  // No input: the question ends the run and the file stays as it is.
  EXPECT_EQ(readFile(dir.file("MSG.TXT")), inputClosed ? crLfMessage() : quotedForm(crLfMessage()));
  const std::string reply = readFile(dir.file("REPLY.MSG"));
  // Screen text written into the reply would fail here, as stampedNames accepts no bytes besides
  // whole stamps.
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
  // Needs a file system that tells case apart; elsewhere the two writes below would hit one file.
  TempDir dir;
  // The differing last lines let a comparison tell which of the two files a run has changed.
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

  // The quoted contents are the starting point for the stamps: their sizes mark where each stamp
  // must begin, and the upper-case text must survive the stamp on its twin.
  const std::string quotedLower = readFile(dir.file("msg.txt"));
  const std::string quotedUpper = readFile(dir.file("MSG.TXT"));
  EXPECT_EQ(runKelvndr({.args = {"msg.txt", "+ME"}, .directory = dir.path()}).exitStatus, 0);
  EXPECT_EQ(readFile(dir.file("MSG.TXT")), quotedUpper);
  EXPECT_EQ(stampedNames(readFile(dir.file("msg.txt")).substr(quotedLower.size()), "\r\n"),
            std::vector<std::string>{"ME"});
  EXPECT_EQ(runKelvndr({.args = {"MSG.TXT", "+ME"}, .directory = dir.path()}).exitStatus, 0);
  EXPECT_EQ(stampedNames(readFile(dir.file("MSG.TXT")).substr(quotedUpper.size()), "\r\n"),
            std::vector<std::string>{"ME"});
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"MSG.TXT", "msg.txt"}));
}

}  // namespace
}  // namespace kelvndr::testing
