// What a person at a terminal sees of kelvndr: progress while it works, the
// meaning of an error number, the question where the user is, and the
// prompt's line left free at the end. Redirected output keeps its bytes.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "expected_texts.h"
#include "pty_session.h"
#include "run_program.h"

namespace kelvndr::testing {
namespace {

const std::string program = KELVNDR_BINARY;
const std::string colourOff = "\x1b[0m";

// A line as the terminal shows it: its output processing makes CR CR LF of
// the program's CR LF.
std::string shownLine(const std::string& text) {
  return text + "\r\r\n";
}

// Output with every colour sequence taken out.
std::string withoutColours(std::string text) {
  for (std::size_t at; (at = text.find("\x1b[")) != std::string::npos;) {
    const std::size_t end = text.find('m', at);
    text.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
  }
  return text;
}

std::string messageOfLines(int lines) {
  std::string bytes;
  for (int k = 1; k <= 7; ++k) bytes += "Header " + std::to_string(k) + "\r\n";
  for (int k = 8; k <= lines; ++k) bytes += "x\r\n";
  return bytes;
}

// Far more dots than the terminal holds unread: once the test has seen the
// first of them it reads no more, and the program stops at the full
// terminal. A program that shows its progress while it reads is then still
// among the lines, far from the question; one that kept its output back
// until the question would have shown "Is Ready To Be Quoted" with its dots.
TEST(ConsoleOnTerminal, DotsAreShownWhileALongMessageIsRead) {
  TempDir dir;
  writeFile(dir.file("LONG.MSG"), messageOfLines(400000));
  PtySession session(program, {.args = {"LONG.MSG"}, .directory = dir.path()});
  ASSERT_TRUE(session.waitForOutput("Reading File Information .", 60000)) << session.output();
  session.sendSignal(SIGTERM);
  EXPECT_EQ(session.waitForExit(60000), 128 + SIGTERM);
  EXPECT_EQ(session.output().find("Is Ready To Be Quoted"), std::string::npos);
  EXPECT_TRUE(sameSettings(session.settings(), session.settingsAtStart()));
}

// Keys typed while a message is read cannot answer the question, but a
// Ctrl-C among them still ends the run there, by SIGINT, the file as it
// was. The dots fill the terminal while the test reads none of them, so the
// program is still reading when the keys come.
TEST(ConsoleOnTerminal, CtrlCTypedWhileALongMessageIsReadEndsTheRunAtTheQuestion) {
  TempDir dir;
  const std::string message = messageOfLines(200000);
  writeFile(dir.file("LONG.MSG"), message);
  PtySession session(program, {.args = {"LONG.MSG"}, .directory = dir.path()});
  ASSERT_TRUE(session.waitForOutput("Reading File Information .", 60000)) << session.output();
  session.type("\r\x03");
  EXPECT_EQ(session.waitForExit(60000), 128 + SIGINT);
  const std::string shown = withoutColours(session.output());
  const std::size_t ready = shown.find("LONG.MSG Is Ready To Be Quoted");
  ASSERT_NE(ready, std::string::npos) << "not read to its end";
  EXPECT_NE(shown.find(question, ready), std::string::npos);
  EXPECT_EQ(shown.find("Writing"), std::string::npos);
  EXPECT_EQ(readFile(dir.file("LONG.MSG")), message);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"LONG.MSG"});
  EXPECT_TRUE(sameSettings(session.settings(), session.settingsAtStart()));
}

// The same with Ctrl-Z: the program stops once the question is shown, and
// after the continue the Enter typed before it has answered nothing.
TEST(ConsoleOnTerminal, CtrlZTypedWhileALongMessageIsReadStopsTheRunAtTheQuestion) {
  TempDir dir;
  const std::string message = messageOfLines(200000);
  writeFile(dir.file("LONG.MSG"), message);
  PtySession session(program, {.args = {"LONG.MSG"}, .directory = dir.path()});
  ASSERT_TRUE(session.waitForOutput("Reading File Information .", 60000)) << session.output();
  session.type("\r\x1a");
  ASSERT_TRUE(session.waitForOutput(question, 60000)) << session.output();
  ASSERT_TRUE(session.waitUntilStopped(true));
  EXPECT_TRUE(sameSettings(session.settings(), session.settingsAtStart()));
  session.sendSignal(SIGCONT);
  ASSERT_TRUE(session.waitForOutput(question)) << session.output();
  EXPECT_FALSE(session.waitForOutput("Writing", 300)) << "the early Enter answered";
  session.type("\x1b");
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_EQ(readFile(dir.file("LONG.MSG")), message);
  EXPECT_TRUE(sameSettings(session.settings(), session.settingsAtStart()));
}

struct ReportCase {
  const char* name;
  std::vector<std::string> args;
  int number;
  std::string diagnostic;  // the line on standard error
};

void PrintTo(const ReportCase& c, std::ostream* os) {
  *os << c.name;
}

class ErrorReport : public ::testing::TestWithParam<ReportCase> {};

// On a terminal the report is followed by the diagnostic line, which gives
// the meaning; standard error is the terminal too, so its LF is shown as CR LF.
TEST_P(ErrorReport, IsFollowedByTheDiagnosticOnATerminal) {
  const ReportCase& c = GetParam();
  TempDir dir;
  const std::string report =
      "An Error Was Encountered\r\nError Number " + std::to_string(c.number) + " \r\n";

  PtySession session(program, {.args = c.args, .directory = dir.path()});
  EXPECT_EQ(session.waitForExit(), c.number);
  const std::string shown = withoutColours(session.output());
  const std::string expected = "An Error Was Encountered\r\r\n" +
                               shownLine("Error Number " + std::to_string(c.number) + " ") +
                               c.diagnostic + "\r\n";
  ASSERT_GE(shown.size(), expected.size()) << shown;
  EXPECT_EQ(shown.substr(shown.size() - expected.size()), expected);

  const ProgramRun redirected = runKelvndr({.args = c.args, .directory = dir.path()});
  EXPECT_EQ(redirected.exitStatus, c.number);
  ASSERT_GE(redirected.output.size(), report.size());
  EXPECT_EQ(redirected.output.substr(redirected.output.size() - report.size()), report);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ErrorReport,
    ::testing::Values(ReportCase{"MissingFile",
                                 {"NONE.MSG"},
                                 53,
                                 "kelvndr: NONE.MSG: No such file or directory (error 53)"},
                      // An empty file name before the '+'.
                      ReportCase{"StampWithoutAFile",
                                 {"+ME"},
                                 52,
                                 "kelvndr: '': Bad file name or number (error 52)"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ConsoleOnTerminal, StampEndsItsLineSoThePromptStandsAlone) {
  TempDir dir;
  PtySession session(program, {.args = {"REPLY.MSG", "+ME"}, .directory = dir.path()});
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_EQ(withoutColours(session.output()),
            "Adding Your Name and the Date and Time Stamp....\r\r\n");
  // The terminal's colours are back before the line end, so a scroll does
  // not paint the new row in the program's background.
  EXPECT_EQ(session.output().substr(session.output().size() - 7), colourOff + "\r\r\n");

  const ProgramRun redirected = runKelvndr({.args = {"REPLY.MSG", "+ME"}, .directory = dir.path()});
  EXPECT_EQ(redirected.output, "Adding Your Name and the Date and Time Stamp....");
}

class QuestionWhereTheUserIs : public ::testing::TestWithParam<bool> {};

// With standard output in a file, the question goes to the terminal on
// standard error as well; either way a stop and continue at the question
// (Ctrl-Z and fg at a shell) shows it again. The file gets exactly what a
// fully redirected run writes.
TEST_P(QuestionWhereTheUserIs, IsShownOnTheTerminalAndAgainAfterAStop) {
  const bool outputToFile = GetParam();
  TempDir dir;
  const std::string message = messageOfLines(30);
  writeFile(dir.file("MSG.TXT"), message);
  PtyOptions options{.args = {"MSG.TXT"}, .directory = dir.path()};
  if (outputToFile) options.stdoutPath = dir.file("log.txt");
  PtySession session(program, options);

  ASSERT_TRUE(session.waitForOutput(shownLine(question))) << session.output();
  session.sendSignal(SIGTSTP);
  ASSERT_TRUE(session.waitUntilStopped(true));
  session.sendSignal(SIGCONT);
  ASSERT_TRUE(session.waitUntilStopped(false));
  ASSERT_TRUE(session.waitForOutput(shownLine(question))) << session.output();
  session.type("\x1b");
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_EQ(readFile(dir.file("MSG.TXT")), message);

  if (outputToFile) {
    EXPECT_EQ(withoutColours(session.output()), shownLine(question) + shownLine(question));
    writeFile(dir.file("MSG.TXT"), message);
    const ProgramRun redirected =
        runKelvndr({.args = {"MSG.TXT"}, .input = "\x1b", .directory = dir.path()});
    EXPECT_EQ(readFile(dir.file("log.txt")), redirected.output);
  }
}

INSTANTIATE_TEST_SUITE_P(Outputs, QuestionWhereTheUserIs, ::testing::Values(false, true),
                         [](const auto& test) {
                           return std::string(test.param ? "OutputInAFile" : "OutputOnTheTerminal");
                         });

}  // namespace
}  // namespace kelvndr::testing
