// The trap's way out, in a child process each time (the trap ends the
// process): with a rewrite or an append under way when a failure comes from
// outside the file layer, on output that works and on output that fails.
// The old file must be kept, no temporary file left, the status right.
#include "app/error_trap.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "console/console.h"
#include "expected_texts.h"
#include "file_access_for_tests.h"
#include "line_files.h"
#include "test_files.h"

namespace kelvndr {
namespace {

using testing::readFile;
using testing::reportOnly;
using testing::writeFile;

enum class Output { file, failing };

struct Ending {
  int status;
  std::string output;
};

// Runs `body` under the trap in a child whose standard output is a file, or
// a terminal whose other side is gone (every write fails with EIO).
Ending runTrapped(Output output, const std::function<void(LineFiles&)>& body) {
  const std::string outPath = "console.out";
  const pid_t child = fork();
  if (child == 0) {
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (output == Output::failing) {
      int master = -1;
      if (openpty(&master, &out, nullptr, nullptr, nullptr) != 0) _exit(200);
      close(master);
    }
    dup2(out, 1);
    startConsole();
    // The files the body leaves open are finished once it returns, before
    // the trap ends the run.
    LineFiles files(testing::hostAccess());
    runUnderErrorTrap([&] {
      body(files);
      files.closeAllFiles();
    });
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
          output == Output::file ? readFile(outPath) : ""};
}

struct WayOutCase {
  const char* name;
  Output output;
  bool rewrite;      // a rewrite under way, else an append
  bool outOfMemory;  // the failure: memory running out, else a device fault
  int status;        // the exit status
};
void PrintTo(const WayOutCase& c, std::ostream* os) {
  *os << c.name;
}

class TrapWayOut : public ::testing::TestWithParam<WayOutCase> {};

TEST_P(TrapWayOut, KeepsTheOldFileAndLeavesNoTemporaryFile) {
  const WayOutCase& c = GetParam();
  testing::ScratchDir dir;
  writeFile("MSG.TXT", "old\r\n");
  const Ending ending = runTrapped(c.output, [&](LineFiles& files) {
    if (c.rewrite) {
      files.openForWriting("MSG.TXT", 2);
      files.writeLine(2, "new");
      files.writeLine(2, std::string(200000, 'x'));  // a block has gone out
    } else {
      files.openForAppending("MSG.TXT", 1);
      files.writeLine(1, "stamp");
    }
    if (c.outOfMemory) throw std::bad_alloc();
    raiseError(ErrorNumber::deviceFault);
  });
  EXPECT_EQ(ending.status, c.status);
  if (c.output == Output::file) {
    EXPECT_EQ(ending.output, reportOnly(c.status));
  }
  EXPECT_EQ(readFile("MSG.TXT"), "old\r\n");
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"MSG.TXT", "console.out"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrapWayOut,
    ::testing::Values(WayOutCase{"RewriteDeviceFault", Output::file, true, false, 25},
                      WayOutCase{"RewriteOutOfMemory", Output::file, true, true, 14},
                      WayOutCase{"AppendDeviceFault", Output::file, false, false, 25},
                      WayOutCase{"AppendOutOfMemory", Output::file, false, true, 14},
                      // The report cannot go out: the second-failure report
                      // ends the run with the number of that failure.
                      WayOutCase{"RewriteFailingOutput", Output::failing, true, false, 57},
                      WayOutCase{"AppendFailingOutput", Output::failing, false, true, 57}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(TrapWayOut, ANormalEndFinishesTheFilesLeftOpen) {
  testing::ScratchDir dir;
  writeFile("MSG.TXT", "old\r\n");
  const Ending ending = runTrapped(Output::file, [](LineFiles& files) {
    files.openForWriting("MSG.TXT", 2);
    files.writeLine(2, "new");
    printText("done");
  });
  EXPECT_EQ(ending.status, 0);
  EXPECT_EQ(ending.output, "done");
  EXPECT_EQ(readFile("MSG.TXT"), "new\r\n");
}

TEST(TrapWayOut, AFailureDropsEveryFileStillOpen) {
  testing::ScratchDir dir;
  writeFile("MSG.TXT", "old\r\n");
  const Ending ending = runTrapped(Output::file, [](LineFiles& files) {
    files.openForWriting("MSG.TXT", 2);
    files.writeLine(2, "new");
    files.openForWriting("NODIR/NEW.TXT", 3);
  });
  EXPECT_EQ(ending.status, 76);
  EXPECT_EQ(ending.output, reportOnly(76));
  EXPECT_EQ(readFile("MSG.TXT"), "old\r\n");
}

}  // namespace
}  // namespace kelvndr
