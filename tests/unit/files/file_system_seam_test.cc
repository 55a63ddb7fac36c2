// The line files against a file system that fails where a test says: every
// row of the error-number tables, reached without root, and the order of
// the steps that make a rewrite durable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "failing_file_system.h"
#include "file_access_for_tests.h"
#include "line_files.h"
#include "raises.h"
#include "test_files.h"

namespace kelvndr {
namespace {

using testing::Call;
using testing::errorRaisedBy;
using testing::FailingFileSystem;
using testing::onFirst;
using testing::readFile;
using testing::writeFile;

class SeamTest : public ::testing::Test {
 protected:
  ~SeamTest() override { files.abandonAllFiles(); }
  // Runs f on line files made with the double; gives the error number f
  // raised.
  int withFailure(FailingFileSystem& fs, const std::function<void(LineFiles&)>& f) {
    // New line files for each call, all going through the double, which the caller owns and can
    // question afterwards.
    LineFiles through(testing::accessThrough(fs));
    const int number = errorRaisedBy([&] { f(through); });
    // When f raises halfway, its file may still be open; it is given up here, before the caller
    // looks at the folder.
    through.abandonAllFiles();
    return number;
  }
  testing::ScratchDir dir;
  // These go to the real host, for the tests that need no failure.
  LineFiles files{testing::hostAccess()};
};

// This and the two helpers below run one mode from open to close. They do not clean up when a step
// raises; withFailure does that.
void readAll(LineFiles& files, const char* name) {
  files.openForReading(name, 1);
  while (!files.atEnd(1)) files.readLine(1);
  files.closeFile(1);
}

void rewrite(LineFiles& files, const char* name) {
  files.openForWriting(name, 2);
  files.writeLine(2, "new");
  files.closeFile(2);
}

void append(LineFiles& files, const char* name) {
  files.openForAppending(name, 3);
  files.writeLine(3, "stamp");
  files.closeFile(3);
}

// Opening refused by the host: the number for each mode.
struct OpenRow {
  // The errno value that the double reports in place of doing the call.
  int error;
  int reading, writing, appending;
};

// Most rows give one number for all three modes. The modes part where something has run out:
// ENOSPC gives 53 for reading but 67 for writing and appending, and EMFILE gives 53, 67 and 75.
const OpenRow openRows[] = {
    {ENOTDIR, 76, 76, 76}, {ELOOP, 76, 76, 76},  {EACCES, 75, 75, 75},  {EPERM, 75, 75, 75},
    {EISDIR, 75, 75, 75},  {EROFS, 70, 70, 70},  {ETXTBSY, 70, 70, 70}, {EAGAIN, 70, 70, 70},
    {EBUSY, 70, 70, 70},   {ENOSPC, 53, 67, 67}, {EDQUOT, 53, 67, 67},  {ENAMETOOLONG, 64, 64, 64},
    {ENXIO, 68, 68, 68},   {ENODEV, 68, 68, 68}, {EIO, 57, 57, 57},     {EMFILE, 53, 67, 75},
    {ENFILE, 53, 67, 75},  {ENOMEM, 53, 67, 75},
};

TEST_F(SeamTest, OpeningAnExistingFileRefusedGivesTheNumberOfItsMode) {
  for (const OpenRow& row : openRows) {
    SCOPED_TRACE(std::strerror(row.error));
    writeFile("MSG.TXT", "old\r\n");
    // The 1 stands for the first call of that kind. Each mode gets a double of its own, so that
    // the count starts afresh.
    FailingFileSystem reading(Call::openExisting, 1, row.error);
    EXPECT_EQ(withFailure(reading, [](LineFiles& lf) { readAll(lf, "MSG.TXT"); }), row.reading);
    FailingFileSystem writing(Call::openExisting, 1, row.error);
    // A rewrite also opens the old file before it makes the new one, so this refusal comes before
    // anything has been created.
    EXPECT_EQ(withFailure(writing, [](LineFiles& lf) { rewrite(lf, "MSG.TXT"); }), row.writing);
    FailingFileSystem appending(Call::openExisting, 1, row.error);
    EXPECT_EQ(withFailure(appending, [](LineFiles& lf) { append(lf, "MSG.TXT"); }), row.appending);
    EXPECT_EQ(readFile("MSG.TXT"), "old\r\n");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"MSG.TXT"});
  }
}

TEST_F(SeamTest, CreatingRefusedGivesTheNumberOfItsMode) {
  for (const OpenRow& row : openRows) {
    SCOPED_TRACE(std::strerror(row.error));
    // Nothing named NEW.TXT exists, so both modes get as far as creating a file, and the refusal
    // must leave the folder empty.
    FailingFileSystem writing(Call::createNew, 1, row.error);
    EXPECT_EQ(withFailure(writing, [](LineFiles& lf) { rewrite(lf, "NEW.TXT"); }), row.writing);
    FailingFileSystem appending(Call::createNew, 1, row.error);
    EXPECT_EQ(withFailure(appending, [](LineFiles& lf) { append(lf, "NEW.TXT"); }), row.appending);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{});
  }
  // Missing: a directory for writing and appending, the file for reading.
  FailingFileSystem missing(Call::openExisting, 1, ENOENT);
  writeFile("MSG.TXT", "old\r\n");
  // MSG.TXT is on the disk, so the 53 can only come from the ENOENT of the double.
  EXPECT_EQ(withFailure(missing, [](LineFiles& lf) { readAll(lf, "MSG.TXT"); }), 53);
}

// Moving bytes refused by the host.
struct TransferRow {
  int error;
  int number;
};

// One number a row, as the mode makes no difference here. The same errno can differ from its row
// for opening: ENOSPC is 61 here, but 53 or 67 there.
const TransferRow transferRows[] = {
    {ENOSPC, 61}, {EDQUOT, 61},  {EFBIG, 61}, {EIO, 57},    {EROFS, 70},
    {EAGAIN, 70}, {ETXTBSY, 70}, {EBADF, 75}, {EINVAL, 75},
};

TEST_F(SeamTest, ATransferRefusedAtAnyStepLeavesTheOldFile) {
  // The steps in the order a rewrite takes them. Up to the rename the old file is untouched under
  // its name, so a failure at any of the three must leave it as it was.
  const Call steps[] = {Call::writeAt, Call::syncFile, Call::renameOver};
  for (const TransferRow& row : transferRows) {
    for (const Call step : steps) {
      SCOPED_TRACE(std::string(std::strerror(row.error)) + " at step " +
                   std::to_string(static_cast<int>(step)));
      writeFile("MSG.TXT", "old\r\n");
      FailingFileSystem fs(step, 1, row.error);
      EXPECT_EQ(withFailure(fs, [](LineFiles& lf) { rewrite(lf, "MSG.TXT"); }), row.number);
      EXPECT_EQ(readFile("MSG.TXT"), "old\r\n");
      EXPECT_EQ(dir.entries(), std::vector<std::string>{"MSG.TXT"});

      // An append does not rename, so a failure set there would not come about and the append
      // would succeed. Its sync is made to fail once more instead.
      FailingFileSystem stamp(step == Call::renameOver ? Call::syncFile : step, 1, row.error);
      EXPECT_EQ(withFailure(stamp, [](LineFiles& lf) { append(lf, "MSG.TXT"); }), row.number);
      // When the sync fails the stamp is already in the file, so the old content is here only
      // because the append was rolled back.
      EXPECT_EQ(readFile("MSG.TXT"), "old\r\n");
    }
    // Reading has a single step to fail, so it is tried once a row, outside the loop over the
    // steps.
    FailingFileSystem reading(Call::readAt, 1, row.error);
    EXPECT_EQ(withFailure(reading, [](LineFiles& lf) { readAll(lf, "MSG.TXT"); }), row.number);
  }
}

TEST_F(SeamTest, ARewriteIsSyncedThenRenamedThenItsDirectorySynced) {
  writeFile("MSG.TXT", "old\r\n");
  // Given no failure, the double lets every call through and just records it.
  FailingFileSystem fs;
  LineFiles through(testing::accessThrough(fs));
  rewrite(through, "MSG.TXT");
  EXPECT_EQ(readFile("MSG.TXT"), "new\r\n");
  const std::vector<Call> durability =
      fs.callsAmong({Call::writeAt, Call::syncFile, Call::renameOver, Call::syncDirectory});
  // The data must be on the disk before the name points to it, or a crash could leave the name on
  // an incomplete file; the directory is synced last so that the rename lasts. The five bytes of
  // "new" and its line end go out in one write, hence one writeAt.
  EXPECT_EQ(durability, (std::vector<Call>{Call::writeAt, Call::syncFile, Call::renameOver,
                                           Call::syncDirectory}));
}

TEST_F(SeamTest, AFileSystemWithoutLocksIsUsedWithoutThem) {
  for (const int error : {ENOLCK, EOPNOTSUPP}) {
    writeFile("MSG.TXT", "old\r\n");
    // The one refused try must be enough to go on without a lock: the append succeeds and its
    // stamp is in the file.
    FailingFileSystem appending(Call::tryLock, 1, error);
    EXPECT_EQ(withFailure(appending, [](LineFiles& lf) { append(lf, "MSG.TXT"); }), 0);
    EXPECT_EQ(readFile("MSG.TXT"), "old\r\nstamp\r\n");
    FailingFileSystem writing(Call::tryLock, 1, error);
    EXPECT_EQ(withFailure(writing, [](LineFiles& lf) { rewrite(lf, "MSG.TXT"); }), 0);
    EXPECT_EQ(readFile("MSG.TXT"), "new\r\n");
  }
  // An error that does not mean missing support for locks is not passed over: it ends the append
  // with 75, and the file keeps what the last round of the loop wrote.
  FailingFileSystem other(Call::tryLock, 1, EBADF);
  EXPECT_EQ(withFailure(other, [](LineFiles& lf) { append(lf, "MSG.TXT"); }), 75);
  EXPECT_EQ(readFile("MSG.TXT"), "new\r\n");
}

TEST_F(SeamTest, ADirectoryThatCannotBeReadWhileLookingForAName) {
  writeFile("msg.txt", "old\r\n");
  FailingFileSystem fs(Call::findEntryIgnoringCase, 1, EACCES);
  // No file matches MSG.X as typed, so the lookup has to search the folder whatever the case. That
  // search fails, and the answer is 75 and not the 53 of a missing file, since nobody knows
  // whether it is there.
  EXPECT_EQ(withFailure(fs, [](LineFiles& lf) { readAll(lf, "MSG.X"); }), 75);
  FailingFileSystem io(Call::entryStatus, 1, EIO);
  // Typed exactly as it is stored, so this name fails at the earlier step, the look at the entry
  // itself.
  EXPECT_EQ(withFailure(io, [](LineFiles& lf) { readAll(lf, "msg.txt"); }), 57);
}

TEST_F(SeamTest, ARewriteOfWhatWasReadIsRefusedOnceTheFileChanged) {
  writeFile("MSG.TXT", "old\r\n");
  files.openForReading("MSG.TXT", 1);
  FileSnapshot snapshot = files.closeReading(1);
  writeFile("MSG.TXT", "changed\r\n");
  EXPECT_EQ(errorRaisedBy([&] { files.openForRewriting(std::move(snapshot), 2); }), 70);
  EXPECT_EQ(readFile("MSG.TXT"), "changed\r\n");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"MSG.TXT"});

  // Unchanged: rewritten, with the line ends it was read with.
  writeFile("MSG.TXT", "a\nb\n");
  files.openForReading("MSG.TXT", 1);
  files.openForRewriting(files.closeReading(1), 2);
  files.writeLine(2, "new");
  files.closeFile(2);
  EXPECT_EQ(readFile("MSG.TXT"), "new\n");
}

TEST_F(SeamTest, AnAppendThatLockedAFileReplacedSinceItWasOpenedAppendsToTheNewOne) {
  writeFile("REPLY.MSG", "old\r\n");
  writeFile("NEW", "new\r\n");
  FailingFileSystem fs;
  // Replaced between the open and the lock, which is then had at once.
  fs.beforeCall = onFirst(Call::tryLock, [] { ASSERT_EQ(rename("NEW", "REPLY.MSG"), 0); });
  EXPECT_EQ(withFailure(fs, [](LineFiles& lf) { append(lf, "REPLY.MSG"); }), 0);
  // Without that second look the stamp would have gone into the replaced file, which no name leads
  // to any more, and been lost.
  EXPECT_EQ(readFile("REPLY.MSG"), "new\r\nstamp\r\n");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"REPLY.MSG"});
}

TEST_F(SeamTest, AFailedAppendIsPutBackAndTheFileSynced) {
  writeFile("REPLY.MSG", "old\r\n");
  FailingFileSystem fs(Call::writeAt, 1, ENOSPC);
  EXPECT_EQ(withFailure(fs, [](LineFiles& lf) { append(lf, "REPLY.MSG"); }), 61);
  EXPECT_EQ(readFile("REPLY.MSG"), "old\r\n");
  const std::vector<Call> calls = fs.callsAmong({Call::writeAt, Call::syncFile});
  const auto failedWrite = std::find(calls.begin(), calls.end(), Call::writeAt);
  ASSERT_NE(failedWrite, calls.end());
  // The search starts after the failed write, so a sync made before it does not count. Without a
  // sync after the undoing, a crash could still bring back part of the failed append.
  EXPECT_NE(std::find(failedWrite + 1, calls.end(), Call::syncFile), calls.end())
      << "put back, but not synced";
}

// The stamp goes over a last byte 26 and then fails: that one byte is put
// back, and the file is byte for byte as before.
TEST_F(SeamTest, AFailedAppendPutsBackASingleEndOfFileByteItWroteOver) {
  const std::string old = "old\r\n\x1a";
  writeFile("REPLY.MSG", old);
  FailingFileSystem fs(Call::syncFile, 1, EIO);
  EXPECT_EQ(withFailure(fs, [](LineFiles& lf) { append(lf, "REPLY.MSG"); }), 57);
  EXPECT_EQ(readFile("REPLY.MSG"), old);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"REPLY.MSG"});
}

TEST_F(SeamTest, AFailedAppendKeepsTheFileItMadeOnceAnotherRunHasStampedIt) {
  FailingFileSystem fs(Call::writeAt, 1, ENOSPC);
  // Another run opens the file this one just made, and appends to it before
  // this one has the lock.
  fs.beforeCall = onFirst(Call::tryLock, [] { writeFile("REPLY.MSG", "other run\r\n"); });
  EXPECT_EQ(withFailure(fs, [](LineFiles& lf) { append(lf, "REPLY.MSG"); }), 61);
  ASSERT_TRUE(testing::fileExists("REPLY.MSG"));
  EXPECT_EQ(readFile("REPLY.MSG"), "other run\r\n");

  // Made and still empty: a failure removes it.
  FailingFileSystem alone(Call::writeAt, 1, ENOSPC);
  EXPECT_EQ(withFailure(alone, [](LineFiles& lf) { append(lf, "NEW.MSG"); }), 61);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"REPLY.MSG"});
}

// The hooks below capture nothing, so what they count has to live outside the test.
int waitsBegun = 0;
int waitsEnded = 0;
int waitsNoticed = 0;

// What the program does while a lock is awaited lets the user end or stop
// the run, so it is on from the first refusal until the wait is over, with
// the lock or without it, and never when the lock is had at once.
TEST_F(SeamTest, TheHooksOfALockWaitAreOnOnlyWhileALockIsAwaited) {
  struct Case {
    const char* name;
    int refusals;  // of the first tries to lock
    int waitMilliseconds;
    int error;
    int waits;  // begun, and ended as often
  };
  // HadAfterTwoRefusals: tries 1 and 2 are refused, try 3 gets the lock, and the two refusals make
  // one wait, not two. NotHadInTime: one refusal with no time to wait gives 70, and the wait that
  // was begun must still be ended.
  const Case cases[] = {
      {"HadAtOnce", 0, 1500, 0, 0},
      {"HadAfterTwoRefusals", 2, 1500, 0, 1},
      {"NotHadInTime", 1, 0, 70, 1},
  };
  const LockWaitHooks hooks{[]() noexcept { ++waitsBegun; }, []() noexcept { ++waitsEnded; },
                            []() noexcept { ++waitsNoticed; }};
  for (const Case& c : cases) {
    writeFile("MSG.TXT", "old\r\n");
    FailingFileSystem fs;
    for (int n = 1; n <= c.refusals; ++n) fs.alsoFail(Call::tryLock, n, EWOULDBLOCK);
    // The counters outlive a case, so each starts from zero.
    waitsBegun = waitsEnded = waitsNoticed = 0;
    // Built by hand and not by withFailure, because the waiting time and the hooks differ from
    // those of the other tests.
    LineFiles through(FileAccess{fs, c.waitMilliseconds, hooks});
    EXPECT_EQ(errorRaisedBy([&] { readAll(through, "MSG.TXT"); }), c.error) << c.name;
    through.abandonAllFiles();
    EXPECT_EQ(waitsBegun, c.waits) << c.name;
    EXPECT_EQ(waitsEnded, c.waits) << c.name;
    EXPECT_EQ(waitsNoticed, 0) << c.name << ": said in less than half a second";
    EXPECT_EQ(readFile("MSG.TXT"), "old\r\n");
  }
}

}  // namespace
}  // namespace kelvndr
