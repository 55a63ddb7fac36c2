// The built program, run on real files; every byte of its output compared.

#include <gtest/gtest.h>

#include "run_program.h"

namespace kelvndr::testing {
namespace {

// Runs the built program with no message file to work on: a blank command line must give exactly
// this usage text and status 0, a missing file the error report.
const std::string usageText =
    "\r\n"
    "Please State Reply Message In Command line.\r\n"
    "---\r\n"
    "KELVNDR [filename] For Quoting\r\n"
    "--- or ---\r\n"
    "KELVNDR [filename][+][your name] For Name, Time And Date Stamp\r\n"
    "---\r\n"
    "Kelvander 1.0 Should Be Used Within A Batch File. Consult Kelvndr.Doc\r\n";

TEST(Usage, EmptyOrBlankCommandLineShowsUsageAndExitsZero) {
  // No argument, one of blanks only, and an empty one beside a blank all count as nothing typed.
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"   "},
                           std::vector<std::string>{"", " "}}) {
    const ProgramRun run = runKelvndr({.args = args});
    EXPECT_EQ(run.output, usageText);
    EXPECT_EQ(run.exitStatus, 0);
  }
}

TEST(ErrorTrap, MissingMessageFileReportsFiftyThree) {
  TempDir dir;
  const ProgramRun run = runKelvndr({.args = {"missing.msg"}, .directory = dir.path()});
  EXPECT_EQ(run.output, "\r\nAn Error Was Encountered\r\nError Number 53 \r\n");
  // The exit status repeats the number in the report.
  EXPECT_EQ(run.exitStatus, 53);
  EXPECT_TRUE(dir.entries().empty());
}

}  // namespace
}  // namespace kelvndr::testing
