// A message changed by another program while the question is asked: the
// run ends with 70 and leaves the file as the other program left it. Each
// change is one that only one of the checks made before the rewrite can
// see. Real processes on real files, whole files compared.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "expected_texts.h"
#include "message_runs.h"
#include "run_program.h"

namespace kelvndr::testing {
namespace {

// A message of exactly one block of the file layer's reads and compares.
std::string oneBlockMessage() {
  std::string bytes = crLfMessage();
  const std::size_t block = std::size_t{128} * 1024;
  const std::string line = std::string(70, 'w') + "\r\n";
  while (bytes.size() + line.size() <= block) bytes += line;
  bytes += std::string(block - bytes.size() - 2, 'z') + "\r\n";
  return bytes;
}

struct ChangeCase {
  const char* name;
  std::string message;
  // Changes the file at `path` as another program would; gives what the
  // file then holds (none: no file).
  std::function<std::string(const std::string& path)> change;
};
void PrintTo(const ChangeCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string noFile = "(no file)";

class ChangedAtTheQuestion : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangedAtTheQuestion, EndsWith70AndKeepsTheChange) {
  const ChangeCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.file("MSG.TXT");
  writeFile(path, c.message);
  RunningProgram quote({.args = {"MSG.TXT"}, .directory = dir.path()});
  ASSERT_TRUE(quote.waitForOutput(question)) << quote.output();
  const std::string changed = c.change(path);
  struct stat before {};
  const bool exists = stat(path.c_str(), &before) == 0;

  quote.sendInput("\r");
  const ProgramRun run = quote.finish();
  EXPECT_EQ(run.exitStatus, 70) << run.output;
  EXPECT_NE(run.output.find(errorReport(70)), std::string::npos) << run.output;
  if (changed == noFile) {
    EXPECT_TRUE(dir.entries().empty());
    return;
  }
  EXPECT_EQ(readFile(path), changed);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"MSG.TXT"});
  struct stat after {};
  ASSERT_TRUE(exists);
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the file another program left is still there";
}

// Writes bytes at a position of the file, in place.
void writeInPlace(const std::string& path, const std::string& bytes, off_t at) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(pwrite(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
  close(fd);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedAtTheQuestion,
    ::testing::Values(
        // Same size, same file: only the bytes tell, down to the last one.
        ChangeCase{"LastByteChanged", crLfMessage(),
                   [](const std::string& path) {
                     std::string bytes = readFile(path);
                     bytes.back() = '!';
                     writeInPlace(path, "!", static_cast<off_t>(bytes.size() - 1));
                     return bytes;
                   }},
        // The same bytes in another file: only the file's identity tells.
        ChangeCase{"IdenticalCopyRenamedOver", crLfMessage(),
                   [](const std::string& path) {
                     const std::string bytes = readFile(path);
                     writeFile(path + ".copy", bytes);
                     EXPECT_EQ(std::rename((path + ".copy").c_str(), path.c_str()), 0);
                     return bytes;
                   }},
        // One whole block compares equal: only the size tells.
        ChangeCase{"OneBlockFileAppendedTo", oneBlockMessage(),
                   [](const std::string& path) {
                     const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
                     EXPECT_GE(fd, 0);
                     const std::string more = "Added while the question was asked.\r\n";
                     EXPECT_EQ(write(fd, more.data(), more.size()),
                               static_cast<ssize_t>(more.size()));
                     close(fd);
                     return readFile(path);
                   }},
        // Gone: changed as much as a file can be, though its name is not.
        ChangeCase{"Deleted", crLfMessage(),
                   [](const std::string& path) {
                     EXPECT_EQ(unlink(path.c_str()), 0);
                     return noFile;
                   }}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kelvndr::testing
