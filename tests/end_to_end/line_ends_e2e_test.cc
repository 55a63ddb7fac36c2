// Line ends end to end: which rules a file is read by, and the line ends its
// quoted form and its stamps get. Real processes on real files, whole files
// compared.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "expected_texts.h"
#include "message_runs.h"
#include "run_program.h"

namespace kelvndr::testing {
namespace {

TEST(LineFeedFiles, AreQuotedWithLineFeedsAndRefusedTheSecondTime) {
  TempDir dir;
  const std::string lf = withLineFeedsOnly(crLfMessage());
  writeFile(dir.file("MSG.TXT"), lf);
  const ProgramRun run = runKelvndr({.args = {"MSG.TXT"}, .input = "\n", .directory = dir.path()});
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  const std::string quoted = readFile(dir.file("MSG.TXT"));
  // ASCII only with LF line ends: a UTF-8 file, as a Linux editor saves it.
  EXPECT_EQ(quoted, withUtf8Frame(withLineFeedsOnly(quotedForm(crLfMessage()))));
  EXPECT_NE(quoted.find("Hello all,\nBring a table.\n"), std::string::npos);

  const ProgramRun again =
      runKelvndr({.args = {"MSG.TXT"}, .input = "\n", .directory = dir.path()});
  EXPECT_EQ(again.exitStatus, 0);
  EXPECT_NE(again.output.find("Already Kelvandered"), std::string::npos);
  EXPECT_EQ(readFile(dir.file("MSG.TXT")), quoted);
}

struct LineEndCase {
  const char* name;
  std::string before;  // the reply before the stamp
  const char* end;     // the line end the stamp gets
  // The stamp's guillemets in UTF-8: the reply is ASCII with LF line ends.
  bool utf8 = false;
};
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
  ASSERT_EQ(after.compare(0, before.size(), before), 0);
  EXPECT_EQ(
      stampedNames(after.substr(before.size()), c.end, c.utf8 ? utf8Guillemets : cp437Guillemets),
      std::vector<std::string>{"ME"});
}

// The stamp's scan reads the file in blocks of 128 KiB.
const std::string firstBlockButOne(std::size_t{128} * 1024 - 1, 'x');

INSTANTIATE_TEST_SUITE_P(
    Files, StampLineEnds,
    ::testing::Values(LineEndCase{"LineFeedFile", "one\ntwo\n", "\n", true},
                      LineEndCase{"StrayCarriageReturnsInALineFeedFile",
                                  "one\r two\nthree\r\nfour\nfive\n", "\n", true},
                      LineEndCase{"AsManyCarriageReturnsAsLoneLineFeeds", "one\ntwo\r\nthree\r",
                                  "\r\n"},
                      LineEndCase{"CarriageReturnLineFeedFileWithAFewLoneLineFeeds",
                                  "one\r\ntwo\nthree\r\nfour\r\n", "\r\n"},
                      // The CR ends the first block and its LF opens the second: a pair.
                      LineEndCase{"CarriageReturnLineFeedAcrossTheReadBlocks",
                                  firstBlockButOne + "\r\n" + "y\n", "\r\n"},
                      LineEndCase{"LoneLineFeedsBeyondTheFirstBlock",
                                  firstBlockButOne + "\r" + "y\nz\n", "\n", true},
                      LineEndCase{"NewFile", "none", "\r\n"}, LineEndCase{"EmptyFile", "", "\r\n"},
                      LineEndCase{"LineFeedOnlyAfterTheEndOfFileByte", "one\x1a\n", "\r\n"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(LineFeedFiles, AsManyCarriageReturnsAsLoneLineFeedsKeepTheCarriageReturnRules) {
  // Read by the CR rules: the LFs are characters, each CR ends a line.
  const std::string lf = withLineFeedsOnly(crLfMessage());
  const std::string returns(static_cast<std::size_t>(std::count(lf.begin(), lf.end(), '\n')), '\r');
  const std::string quoted = quotedForm(lf + "last" + returns);
  EXPECT_EQ(quoted.find('\n'), quoted.find("\r\n") + 1);
  EXPECT_NE(quoted.find("\r\n"), std::string::npos);
  // And an LF only after the end-of-file byte makes no LF file.
  const std::string afterEnd = quotedForm(crLfMessage().substr(0, 10) + "\x1a\n\n");
  EXPECT_EQ(afterEnd, quotedForm(crLfMessage().substr(0, 10)));
}

// Whole quoted files, byte for byte. Each message is quoted as the same
// message without its stray bytes would be: `plain` holds byte 1 where the
// message's line holds a CR as a character, and byte 2 where it holds an LF
// as a character; the quoted file is the quoted form of `plain` with those
// bytes put back.
struct QuotedLineEndCase {
  const char* name;
  std::string message;
  std::string plain;
};
void PrintTo(const QuotedLineEndCase& c, std::ostream* os) {
  *os << c.name;
}

std::string withStrayBytesBack(std::string bytes) {
  for (char& c : bytes) {
    if (c == 1) c = '\r';
    if (c == 2) c = '\n';
  }
  return bytes;
}

class QuotedLineEnds : public ::testing::TestWithParam<QuotedLineEndCase> {};

TEST_P(QuotedLineEnds, KeepEveryLineOfTheText) {
  const QuotedLineEndCase& c = GetParam();
  const std::string quoted = quotedForm(c.message);
  EXPECT_EQ(quoted, withStrayBytesBack(quotedForm(c.plain)));
  EXPECT_EQ(quotedForm(quoted), quoted) << "refused the second time";
}

const std::vector<std::string> longBody = {"Hello all,",
                                           "The swap meet is on.",
                                           "Bring a table.",
                                           "",
                                           "Doors open at 9.",
                                           "Parking is free.",
                                           "Coffee by the door.",
                                           "",
                                           "See you there,",
                                           "Ann",
                                           "-- end"};

INSTANTIATE_TEST_SUITE_P(
    Messages, QuotedLineEnds,
    ::testing::Values(
        QuotedLineEndCase{
            "LineFeedFileWithAStrayCarriageReturnInALineAndOneBeforeAnLf",
            messageFile({"Hello all,", "line 12\r of the text", "", "Ann\r", "-- end"}, "\n"),
            messageFile({"Hello all,", "line 12\x01 of the text", "", "Ann", "-- end"}, "\n")},
        QuotedLineEndCase{"CarriageReturnLineFeedHeaderOverALineFeedBody",
                          messageFile({}) +
                              [] {
                                std::string body;
                                for (const std::string& line : longBody) body += line + "\n";
                                return body;
                              }(),
                          messageFile(longBody, "\n")},
        QuotedLineEndCase{
            "CarriageReturnLineFeedFileWithAFewLoneLineFeeds",
            messageFile({"Hello all,", "Bring\na table.", "", "Ann\nSmith", "-- end"}),
            messageFile({"Hello all,",
                         "Bring\x02"
                         "a table.",
                         "", "Ann\x02Smith", "-- end"})}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kelvndr::testing
