// The built program, run on real files; every byte of its output compared.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "expected_texts.h"
#include "message_runs.h"
#include "run_program.h"

namespace kelvndr::testing {
namespace {

// Runs the program with chosen arguments, input and directory, then checks the exit status, the
// captured output and the files left behind. Cases that touch files work in a TempDir passed as
// the run's directory, so the names in the arguments are relative to it. A quote run needs the
// "\r" input, the Enter that answers its question; a run with a + argument stamps the file without
// asking.
TEST(Usage, EmptyOrBlankCommandLineShowsUsageAndExitsZero) {
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"   "},
                           std::vector<std::string>{"", " "}}) {
    const ProgramRun run = runKelvndr({.args = args});
    EXPECT_EQ(run.output, usageText);
    EXPECT_EQ(run.exitStatus, 0);
  }
}

TEST(Usage, HelpAndVersionAsTheWholeCommandLine) {
  // As Linux tools answer them: lines ended by LF alone, and --help says
  // where to read more.
  const ProgramRun help = runKelvndr({.args = {"--help"}});
  EXPECT_EQ(help.output, helpText);
  EXPECT_EQ(help.exitStatus, 0);
  const ProgramRun version = runKelvndr({.args = {"--version"}});
  EXPECT_EQ(version.output, "kelvndr (Kelvander) 1.0\n");
  EXPECT_EQ(version.exitStatus, 0);
  // Anything more and they are a file name, as is ./--help.
  TempDir dir;
  // The second argument makes this a stamp run, which creates the file named --help in the empty
  // folder.
  EXPECT_EQ(runKelvndr({.args = {"--help", "+ME"}, .directory = dir.path()}).exitStatus, 0);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"--help"});
  const std::string stamped = readFile(dir.file("--help"));
  const ProgramRun quote =
      runKelvndr({.args = {"./--help"}, .input = "\r", .directory = dir.path()});
  EXPECT_EQ(quote.exitStatus, 0) << quote.output;
  // The question shows the name upper-cased, while the file on disk keeps its lower-case name.
  EXPECT_NE(quote.output.find("./--HELP Is Ready To Be Quoted"), std::string::npos);
  // A changed file proves that the Enter led to a rewrite, not merely that the question was shown.
  EXPECT_NE(readFile(dir.file("--help")), stamped);
}

// --help and --version start without the console; their text is still
// lost, not fatal, on a closed pipe or a full disk, as all console output.
TEST(Usage, HelpAndVersionLostOnAClosedPipeOrAFullDisk) {
  for (const char* option : {"--help", "--version"}) {
    int pipeEnds[2] = {-1, -1};
    ASSERT_EQ(pipe(pipeEnds), 0);
    // With the read end closed before the run starts, a write to the pipe fails at once instead of
    // resting in its buffer.
    close(pipeEnds[0]);
    const ProgramRun toPipe = runKelvndr({.args = {option}, .outputFd = pipeEnds[1]});
    close(pipeEnds[1]);
    EXPECT_EQ(toPipe.exitStatus, 0) << option;
    EXPECT_EQ(toPipe.errors, "") << option;
    // /dev/full opens normally, but each write to it fails with ENOSPC.
    const ProgramRun toFullDisk = runKelvndr({.args = {option}, .outputPath = "/dev/full"});
    EXPECT_EQ(toFullDisk.exitStatus, 0) << option;
    EXPECT_EQ(toFullDisk.errors, "") << option;
  }
}

TEST(Names, SeveralDotsAndHiddenFoldersAreOrdinaryNames) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.file(".cache").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.file("a.b.c").c_str(), 0755), 0);
  for (const char* name : {"msg.old.txt", ".cache/x.msg", "a.b.c/x.msg", ".hidden"}) {
    SCOPED_TRACE(name);
    writeFile(dir.file(name), "one\r\n");
    const ProgramRun run = runKelvndr({.args = {name}, .input = "\r", .directory = dir.path()});
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    // Position 0 means the marker opens the file, so the rewrite took place under exactly this
    // name.
    EXPECT_EQ(readFile(dir.file(name)).find(marker), 0u);
  }
}

TEST(Names, ATrailingSeparatorNamesADirectory) {
  TempDir dir;
  writeFile(dir.file("slash.msg"), "one\r\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"slash.msg/"}, std::vector<std::string>{"slash.msg/", "+ME"}}) {
    const ProgramRun run = runKelvndr({.args = args, .input = "\r", .directory = dir.path()});
    EXPECT_EQ(run.output, reportOnly(76));
    EXPECT_EQ(run.exitStatus, 76);
  }
  EXPECT_EQ(readFile(dir.file("slash.msg")), "one\r\n");
}

TEST(Names, AStampsUtf8NameIsWrittenInCodePage437) {
  TempDir dir;
  const ProgramRun run = runKelvndr({.args = {"r.msg", "+Jos\xc3\xa9", "\xe2\x82\xac"},
                                     .directory = dir.path(),
                                     .extraEnv = {"LC_ALL=C.UTF-8"}});
  EXPECT_EQ(run.exitStatus, 0);
  const std::string stamp = readFile(dir.file("r.msg"));
  // The words after + are joined by a space. E acute, \xc3\xa9 in UTF-8, becomes the single byte
  // \x82 and is not upper-cased; the euro sign has no place in code page 437 and becomes a
  // question mark.
  EXPECT_NE(stamp.find("Written by JOS\x82 ? on "), std::string::npos) << stamp;
  // Elsewhere the bytes pass as they are.
  const ProgramRun plain = runKelvndr(
      {.args = {"p.msg", "+Jos\xc3\xa9"}, .directory = dir.path(), .extraEnv = {"LC_ALL=C"}});
  EXPECT_EQ(plain.exitStatus, 0);
  EXPECT_NE(readFile(dir.file("p.msg")).find("Written by JOS\xc3\xa9 on "), std::string::npos);
}

TEST(ErrorTrap, MissingMessageFileReportsFiftyThree) {
  TempDir dir;
  const ProgramRun run = runKelvndr({.args = {"missing.msg"}, .directory = dir.path()});
  EXPECT_EQ(run.output, reportOnly(53));
  EXPECT_EQ(run.exitStatus, 53);
  // Unlike a stamp run, a quote run must not create the file it fails to find.
  EXPECT_TRUE(dir.entries().empty());
}

}  // namespace
}  // namespace kelvndr::testing
