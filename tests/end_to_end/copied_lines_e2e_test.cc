// Quote mode end to end on messages of several blocks: the box's lines must
// come out byte for byte whether they stand together in the message file,
// followed there by the line end the rewritten file needs, or not: a
// dropped empty line, a line end of another form, a last line without one,
// a line that loses a NUL. Whole files compared.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "expected_texts.h"
#include "run_program.h"

namespace kelvndr::testing {
namespace {

// 6000 lines of 60 characters: the rewritten file spans three blocks of
// 128 KiB.
constexpr int lineCount = 6000;

std::string numbered(int k) {
  std::string line = "Line " + std::to_string(k) + " ";
  line.append(60 - line.size(), '-');
  return line;
}

struct CopiedLinesCase {
  const char* name;
  const char* end;                        // the line end of most lines of the file
  std::map<int, std::string> lines = {};  // lines other than numbered(k)
  std::map<int, std::string> ends = {};   // line ends other than `end`
  std::vector<std::string> box = {};      // the box's lines; "8-1999" for a range
  const char* written = "\r\n";           // the line end of the rewritten file
  std::string afterLast = {};             // bytes after the last line's end
  bool utf8Frame = false;                 // ASCII with LF line ends: a UTF-8 file
};
void PrintTo(const CopiedLinesCase& c, std::ostream* os) {
  *os << c.name;
}

std::string messageOf(const CopiedLinesCase& c) {
  std::string bytes;
  for (int k = 1; k <= lineCount; ++k) {
    const auto line = c.lines.find(k);
    const auto end = c.ends.find(k);
    bytes += line != c.lines.end() ? line->second
             : k <= 7              ? messageHeader[static_cast<std::size_t>(k - 1)]
                                   : numbered(k);
    bytes += end != c.ends.end() ? end->second : std::string(c.end);
  }
  return bytes + c.afterLast;
}

// The box's lines in full: a range "8-1999" is numbered(8) to numbered(1999).
std::vector<std::string> boxOf(const CopiedLinesCase& c) {
  std::vector<std::string> lines;
  for (const std::string& entry : c.box) {
    const auto dash = entry.find('-');
    if (entry.empty() || entry[0] < '0' || entry[0] > '9' || dash == std::string::npos) {
      lines.push_back(entry);
      continue;
    }
    for (int k = std::stoi(entry.substr(0, dash)); k <= std::stoi(entry.substr(dash + 1)); ++k)
      lines.push_back(numbered(k));
  }
  return lines;
}

std::string quotedFileOf(const CopiedLinesCase& c) {
  std::vector<std::string> lines = {c.utf8Frame ? utf8Marker : marker};
  lines.insert(lines.end(), headerIntros.begin(), headerIntros.end());
  lines.push_back("");
  lines.push_back(c.utf8Frame ? utf8BoxTop : boxTop);
  const std::vector<std::string> box = boxOf(c);
  lines.insert(lines.end(), box.begin(), box.end());
  lines.push_back(c.utf8Frame ? utf8BoxBottom : boxBottom);
  std::string bytes;
  for (const std::string& line : lines) bytes += line + c.written;
  return bytes;
}

class CopiedLines : public ::testing::TestWithParam<CopiedLinesCase> {};

TEST_P(CopiedLines, AreWrittenByteForByte) {
  const CopiedLinesCase& c = GetParam();
  TempDir dir;
  writeFile(dir.file("MSG.TXT"), messageOf(c));
  const ProgramRun run = runKelvndr({.args = {"MSG.TXT"}, .input = "\r", .directory = dir.path()});
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  const std::string expected = quotedFileOf(c);
  const std::string quoted = readFile(dir.file("MSG.TXT"));
  ASSERT_EQ(quoted.size(), expected.size());
  EXPECT_TRUE(quoted == expected)
      << "first difference at byte "
      << std::mismatch(quoted.begin(), quoted.end(), expected.begin()).first - quoted.begin();
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"MSG.TXT"});
}

const std::string last = numbered(lineCount);

INSTANTIATE_TEST_SUITE_P(
    Messages, CopiedLines,
    ::testing::Values(
        CopiedLinesCase{.name = "AllLinesStandTogether", .end = "\r\n", .box = {"8-5999"}},
        // A step that meets an empty line writes the line after it: the copy
        // goes on from there.
        CopiedLinesCase{.name = "EmptyLinesDropped",
                        .end = "\r\n",
                        .lines = {{2000, ""}, {4000, ""}, {4001, ""}},
                        .box = {"8-1999", "2001-3999", "", "4002-5999"}},
        CopiedLinesCase{.name = "LineFeedFileWrittenWithLineFeeds",
                        .end = "\n",
                        .lines = {{3000, ""}},
                        .box = {"8-2999", "3001-5999"},
                        .written = "\n",
                        .utf8Frame = true},
        // A CR right before an LF belongs to the line end there; the lines
        // are written with an LF alone.
        CopiedLinesCase{.name = "LineFeedFileWithSomeCarriageReturnLineFeedEnds",
                        .end = "\n",
                        .ends = {{100, "\r\n"}, {2500, "\r\n"}, {2501, "\r\n"}, {5999, "\r\n"}},
                        .box = {"8-5999"},
                        .written = "\n",
                        .utf8Frame = true},
        // A CR alone ends a line too; the lines are written with CR LF.
        CopiedLinesCase{.name = "CarriageReturnEndsWithoutLineFeeds",
                        .end = "\r\n",
                        .ends = {{8, "\r"}, {50, "\r"}, {3000, "\r"}, {3001, "\r"}},
                        .box = {"8-5999"}},
        // An LF alone is a character of its line there.
        CopiedLinesCase{.name = "LineFeedInsideALineOfACarriageReturnFile",
                        .end = "\r\n",
                        .lines = {{1000, "Line 1000\nof the text"}},
                        .box = {"8-999", "Line 1000\nof the text", "1001-5999"}},
        CopiedLinesCase{.name = "LineLosesItsNul",
                        .end = "\r\n",
                        .lines = {{3000, std::string("Line 3000 ", 10) + '\0' + "more"}},
                        .box = {"8-2999", "Line 3000 more", "3001-5999"}},
        // The copy runs past the last line, which has no line end of its own.
        CopiedLinesCase{.name = "LastLineWithoutLineEnd",
                        .end = "\r\n",
                        .lines = {{5999, ""}},
                        .ends = {{lineCount, ""}},
                        .box = {"8-5998", last, "", "", "", "", "", "", "", ""}},
        CopiedLinesCase{.name = "LastLineEndedByTheEndOfFileByte",
                        .end = "\r\n",
                        .lines = {{5999, ""}},
                        .ends = {{lineCount, ""}},
                        .box = {"8-5998", last, "", "", "", "", "", "", "", ""},
                        .afterLast = "\x1a\r\n"},
        CopiedLinesCase{.name = "LineFeedFileLastLineWithoutLineEnd",
                        .end = "\n",
                        .lines = {{5999, ""}},
                        .ends = {{lineCount, ""}},
                        .box = {"8-5998", last, "", "", "", "", "", "", "", ""},
                        .written = "\n",
                        .utf8Frame = true}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kelvndr::testing
