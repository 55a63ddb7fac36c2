// Full disks on real files: a disk that fills at each stage of a rewrite
// and of a stamp, a file size limit, a directory with no room for another
// entry. Each run must end with the right error number and leave the
// message file as it was (or, for a run that succeeds, as the rewrite makes
// it), with no temporary file.
//
// The disks are small tmpfs mounts, so these tests need root; they are
// skipped otherwise.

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

// --- a full disk while the message file is rewritten ------------------------

struct RewriteStage {
  const char* name;
  double freeBlocks;  // room left on the disk, in blocks of the rewrite
};
void PrintTo(const RewriteStage& c, std::ostream* os) {
  *os << c.name;
}

class FullDiskRewrite : public ::testing::TestWithParam<RewriteStage> {};

// Bytes go to the disk in blocks of this size.
constexpr std::size_t block = std::size_t{128} << 10;

// The rewritten file is made 3 blocks and 100 bytes long, so that its last
// block goes out at the commit.
TEST_P(FullDiskRewrite, FailsWithDiskFullAndKeepsTheOldFile) {
  REQUIRE_ROOT();
  const RewriteStage& stage = GetParam();
  const std::size_t size = 3 * block + 100;
  std::string bytes = message(6000, 60);
  const std::size_t plain = rewriteOf(bytes).file.size();
  ASSERT_LT(plain, size);
  // Line 8 is copied into the box: lengthening it lengthens the rewrite.
  const std::size_t line8 = bytes.find("Line 8 ");
  bytes.insert(line8 + 7, size - plain, '=');
  const Rewrite expected = rewriteOf(bytes);
  ASSERT_EQ(expected.file.size(), size);

  SmallDisk disk(static_cast<long>(3 * size));
  writeFile(disk.file("MSG.TXT"), bytes);
  const long freePages =
      static_cast<long>(stage.freeBlocks * static_cast<double>(block)) / pageSize;
  disk.leaveFree(freePages);
  const ProgramRun run =
      runKelvndr({.args = {"MSG.TXT"}, .input = "\r", .directory = disk.directory()});

  const std::size_t freeBytes = static_cast<std::size_t>(freePages * pageSize);
  if (freeBytes >= size) {
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(readFile(disk.file("MSG.TXT")), expected.file);
    EXPECT_EQ(run.output, expected.console);
  } else {
    EXPECT_EQ(run.exitStatus, 61);
    EXPECT_TRUE(endsWith(run.output, "\r\n" + errorReport(61))) << run.output;
    EXPECT_EQ(readFile(disk.file("MSG.TXT")), bytes);
    // Whole blocks: the block that holds the first byte that finds no room
    // goes out when the byte after it comes, or at the commit.
    const std::size_t sentWith = (freeBytes / block + 1) * block;
    if (sentWith >= size) {
      EXPECT_EQ(run.output, expected.console + errorReport(61));
    } else {
      EXPECT_EQ(copyDots(run.output), stepWriting(expected.file, sentWith));
    }
  }
  EXPECT_EQ(entriesOf(disk.directory()), std::vector<std::string>{"MSG.TXT"});
}

INSTANTIATE_TEST_SUITE_P(Stages, FullDiskRewrite,
                         ::testing::Values(RewriteStage{"FullFromTheFirstBlock", 0},
                                           RewriteStage{"FullAtABlockBoundary", 1},
                                           RewriteStage{"FillsMidBlock", 1.5},
                                           RewriteStage{"FillsAtClose", 3},
                                           RewriteStage{"JustEnoughRoom", 3.05}),
                         CaseName());

// --- a full disk while a stamp is appended ----------------------------------

struct StampStage {
  const char* name;
  long oldSize;        // in bytes from the end of a page; -1: no file yet
  int endOfFileBytes;  // how many bytes 26 the old file ends with
  long freePages;
};
void PrintTo(const StampStage& c, std::ostream* os) {
  *os << c.name;
}

class FullDiskStamp : public ::testing::TestWithParam<StampStage> {};

// The stamp (two lines, under 512 bytes) goes out at the commit: it fails
// when it needs a page that is not there, whether wholly or after some of
// its bytes have filled the old file's last page.
TEST_P(FullDiskStamp, FailsWithDiskFullAndPutsTheFileBack) {
  REQUIRE_ROOT();
  const StampStage& stage = GetParam();
  SmallDisk disk(8 * pageSize);
  std::string old;
  if (stage.oldSize >= 0) {
    old = message(1000, 60).substr(0, static_cast<std::size_t>(pageSize - stage.oldSize));
    old.replace(old.size() - static_cast<std::size_t>(stage.endOfFileBytes),
                static_cast<std::size_t>(stage.endOfFileBytes),
                static_cast<std::size_t>(stage.endOfFileBytes), '\x1a');
    writeFile(disk.file("REPLY.MSG"), old);
  }
  disk.leaveFree(stage.freePages);
  const ProgramRun run = runKelvndr({.args = {"REPLY.MSG", "+ME"}, .directory = disk.directory()});

  if (stage.freePages > 0) {
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    const std::string now = readFile(disk.file("REPLY.MSG"));
    const std::size_t at = old.size() - static_cast<std::size_t>(stage.endOfFileBytes);
    EXPECT_EQ(now.substr(0, at), old.substr(0, at));
    EXPECT_EQ(now.substr(at, 2), "\r\n");
    EXPECT_NE(now.find("\xae\xae Written by ME on ", at), std::string::npos);
  } else {
    EXPECT_EQ(run.exitStatus, 61);
    EXPECT_EQ(run.output, stampMessage + "..\r\n" + errorReport(61));
    if (stage.oldSize >= 0) {
      EXPECT_EQ(readFile(disk.file("REPLY.MSG")), old);
    }
  }
  const std::vector<std::string> expectedEntries = stage.oldSize >= 0 || stage.freePages > 0
                                                       ? std::vector<std::string>{"REPLY.MSG"}
                                                       : std::vector<std::string>{};
  EXPECT_EQ(entriesOf(disk.directory()), expectedEntries);
}

INSTANTIATE_TEST_SUITE_P(Stages, FullDiskStamp,
                         ::testing::Values(StampStage{"FileEndsAtAPage", 0, 0, 0},
                                           StampStage{"StraddlesTheLastPage", 20, 0, 0},
                                           StampStage{"OverwritesEndOfFileBytes", 0, 40, 0},
                                           StampStage{"NewFile", -1, 0, 0},
                                           StampStage{"EnoughRoom", 0, 40, 1}),
                         CaseName());

// --- a file size limit, and a directory without room --------------------

// Past the file size limit a write fails (the signal it sends is ignored):
// the disk is as good as full.
TEST(FileSizeLimit, RewriteAndStampFailWithDiskFull) {
  TempDir dir;
  const std::string bytes = message(200, 60);
  writeFile(dir.file("MSG.TXT"), bytes);
  for (const bool stamp : {false, true}) {
    SCOPED_TRACE(stamp ? "stamp" : "quote");
    RunOptions options{.args = {"MSG.TXT"}, .input = "\r", .directory = dir.path()};
    if (stamp) options.args.push_back("+ME");
    options.fileSizeLimit = stamp ? static_cast<long>(bytes.size()) : 4096;
    const ProgramRun run = runKelvndr(options);
    EXPECT_EQ(run.exitStatus, 61);
    EXPECT_TRUE(endsWith(run.output, "\r\n" + errorReport(61))) << run.output;
    EXPECT_EQ(readFile(dir.file("MSG.TXT")), bytes);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"MSG.TXT"});
  }
}

// A disk with no entry left: a stamp cannot create its file (67); the
// rewrite, which makes its replacement as a new file, cannot either.
TEST(NoEntryLeft, NewFilesCannotBeMade) {
  REQUIRE_ROOT();
  const std::string bytes = message(30, 50);
  // The root, msgs/ and MSG.TXT.
  SmallDisk disk(64 * pageSize, 3);
  writeFile(disk.file("MSG.TXT"), bytes);
  for (const char* const name : {"NEW.MSG", "MSG.TXT"}) {
    SCOPED_TRACE(name);
    RunOptions options{.args = {name}, .input = "\r", .directory = disk.directory()};
    if (std::string(name) == "NEW.MSG") options.args.push_back("+ME");
    const ProgramRun run = runKelvndr(options);
    EXPECT_EQ(run.exitStatus, 67);
    EXPECT_TRUE(endsWith(run.output, "\r\n" + errorReport(67))) << run.output;
    EXPECT_EQ(readFile(disk.file("MSG.TXT")), bytes);
    EXPECT_EQ(entriesOf(disk.directory()), std::vector<std::string>{"MSG.TXT"});
  }
}

}  // namespace
}  // namespace kelvndr::testing
