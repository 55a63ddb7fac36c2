// Failures from outside the program, on real files: a disk that fills at
// each stage of a rewrite and of a stamp, standard output that takes
// nothing, a message file that cannot be written, and signals at the
// question and while the file is being written. Each run must end with the
// right error number or signal, and leave the message file as it was (or,
// for a run that succeeds, as the rewrite makes it), with no temporary file.
//
// The disks are small tmpfs mounts, so these tests need root; they are
// skipped otherwise.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <stdexcept>

#include "expected_texts.h"
#include "run_program.h"

namespace kelvndr::testing {
namespace {

const std::string writingMessage = "Writing Message Information ";
const std::string stampMessage = "Adding Your Name and the Date and Time Stamp..";
const long pageSize = sysconf(_SC_PAGESIZE);

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A message of `count` lines: a header, then numbered lines of `width`
// characters.
std::string message(int count, std::size_t width) {
  static const char* const header[] = {"Msg #7 of 9        Conference: Hobbyists",
                                       "----------------------------------------",
                                       "Date: 12-18-2026 21:47",
                                       "From: Margaret Okafor",
                                       "To:   All",
                                       "Subj: re: winter swap meet",
                                       "----------------------------------------"};
  std::string bytes;
  for (int k = 1; k <= count; ++k) {
    std::string line = k <= 7 ? header[k - 1] : "Line " + std::to_string(k) + " ";
    if (k > 7 && line.size() < width) line.append(width - line.size(), '-');
    bytes += line + "\r\n";
  }
  return bytes;
}

struct Rewrite {
  std::string file;     // the rewritten message file
  std::string console;  // everything the run showed
};

// The rewrite of `bytes` on an ordinary disk, answered with Enter.
Rewrite rewriteOf(const std::string& bytes) {
  TempDir dir;
  writeFile(dir.file("MSG.TXT"), bytes);
  const ProgramRun run = runKelvndr({.args = {"MSG.TXT"}, .input = "\r", .directory = dir.path()});
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  return {readFile(dir.file("MSG.TXT")), run.output};
}

// The number of copy dots that the console showed.
std::size_t copyDots(const std::string& console) {
  const std::size_t from = console.find(writingMessage);
  if (from == std::string::npos) return 0;
  const std::size_t to = console.find("An Error", from);
  const auto begin = console.begin() + static_cast<std::ptrdiff_t>(from);
  const auto end =
      to == std::string::npos ? console.end() : console.begin() + static_cast<std::ptrdiff_t>(to);
  return static_cast<std::size_t>(std::count(begin, end, '.'));
}

// The copy step that writes the byte at `offset` of the rewritten file:
// the box begins after six lines (banner, three intros, empty, box top).
std::size_t stepWriting(const std::string& rewritten, std::size_t offset) {
  std::size_t line = 0;
  for (std::size_t i = 0; i < offset; ++i) line += rewritten[i] == '\n';
  return line >= 6 ? line - 5 : 0;
}

// Names each case of a table by its `name`.
struct CaseName {
  template <typename Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& p) const {
    return p.param.name;
  }
};

bool isRoot() {
  return geteuid() == 0;
}

#define REQUIRE_ROOT() \
  if (!isRoot()) GTEST_SKIP() << "needs root to mount a small file system"

// A small tmpfs of its own, with the message directory msgs/ in it.
class SmallDisk {
 public:
  explicit SmallDisk(long bytes, const std::string& more = "") {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kelvndr-disk-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755" + more;
    if (mount("kelvndr-test", root_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      const int error = errno;
      rmdir(root_.c_str());
      throw std::runtime_error(std::string("cannot mount a tmpfs: ") + std::strerror(error));
    }
    mounted_ = true;
    mkdir(directory().c_str(), 0755);
  }
  ~SmallDisk() {
    if (mounted_) umount2(root_.c_str(), MNT_DETACH);
    rmdir(root_.c_str());
  }
  // A disk that also holds at most `entries` files and directories.
  SmallDisk(long bytes, long entries) : SmallDisk(bytes, ",nr_inodes=" + std::to_string(entries)) {}
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  std::string directory() const { return root_ + "/msgs"; }
  std::string file(const std::string& name) const { return directory() + "/" + name; }

  // Fills the disk so that exactly `pages` pages stay free: a spare file of
  // that size holds them while a filler takes everything else.
  void leaveFree(long pages) {
    const std::string spare = root_ + "/spare";
    writeFile(spare, std::string(static_cast<std::size_t>(pages * pageSize), 's'));
    const int fd = open((root_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string block(static_cast<std::size_t>(pageSize), 'f');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    close(fd);
    unlink(spare.c_str());
  }

  void makeReadOnly() {
    if (mount(nullptr, root_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
      throw std::runtime_error(std::string("cannot remount read-only: ") + std::strerror(errno));
    }
  }

 private:
  std::string root_;
  bool mounted_ = false;
};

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
// block goes out at close.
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
  const long freePages = static_cast<long>(stage.freeBlocks * static_cast<double>(block)) / pageSize;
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
    // goes out when the byte after it comes, or at close.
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

// The stamp (two lines, under 512 bytes) goes out at close: it fails when it
// needs a page that is not there, whether wholly or after some of its bytes
// have filled the old file's last page.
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
      ASSERT_EQ(chown(disk.directory().c_str(), 65534, 65534), 0);
      options.userId = 65534;
      // A copy of the program that this user can run wherever the build is.
      options.program = disk.file("../kelvndr");
      writeFile(options.program, readFile(programPath()));
      ASSERT_EQ(chmod(options.program.c_str(), 0755), 0);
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
