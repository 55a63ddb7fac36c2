// Quote mode end to end: the rewritten message file and the console output,
// byte for byte, for messages of every shape the copy rules treat apart.

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "expected_texts.h"
#include "run_program.h"

namespace kelvndr::testing {
namespace {

// Builds numbered messages, runs the program on them and compares the rewritten file and the
// console output with texts put together here. message() and crlfLines() make the input.
// quotedFile() with boxLines() gives the expected file, and readingOutput(), asked and
// writingOutput() give the expected output in the order it appears. A table of layouts drives the
// copy rules through one parameterised test, and the tests after it take up header fields, keys,
// refusal, file ends and line width.
const std::vector<std::string> header = {
    "Msg #12 of 40      Conference: Hobbyists",
    "----------------------------------------",
    "Date: 12-18-2026 21:47                    Read: No",
    "From: Margaret Okafor                      Private: No",
    "To:   All",
    "Subj: re: winter swap meet                 Refer #: 9",
    "----------------------------------------",
};
// The intro lines of that header, centred by hand: 40, 32 and 23 characters.
const std::string dateIntro = std::string(20, ' ') + "In A Message Written On 12-18-2026 21:47";
// Left margins are half of what 80 columns leave over, rounded down: (80 - 32) / 2 = 24 here, and
// (80 - 23) / 2 = 28 for the author line.
const std::string subjectIntro = std::string(24, ' ') + "Regarding (RE: WINTER SWAP MEET)";
const std::string authorIntro = std::string(28, ' ') + "Margaret Okafor Wrote :";
// With no header at all.
const std::string emptyDateIntro = std::string(28, ' ') + "In A Message Written On ";
// Blanks at the ends of the fixed text count in the centring: " Wrote :" is 8 wide and gets 36,
// and the date text with its closing blank is 24 wide and gets 28.
const std::string emptySubjectIntro = std::string(34, ' ') + "Regarding ()";
const std::string emptyAuthorIntro = std::string(36, ' ') + " Wrote :";

// The number is the line's place in the original message, counted from 1, so a wrong box shows at
// once which line was lost or added.
std::string messageLine(int k) {
  return "Line " + std::to_string(k) + " of the message";
}

// The first `count` lines of a message: the header, then numbered lines,
// empty where `empty` says.
std::vector<std::string> message(int count, const std::set<int>& empty = {}) {
  std::vector<std::string> lines;
  for (int k = 1; k <= count; ++k) {
    // Tested before the header, so a number in `empty` would blank a header line as well. A count
    // below 7 cuts the header short.
    if (empty.count(k)) {
      lines.push_back("");
    } else {
      lines.push_back(k <= 7 ? header[static_cast<std::size_t>(k - 1)] : messageLine(k));
    }
  }
  return lines;
}

// The last line gets its CRLF too, and an empty list gives an empty file.
std::string crlfLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The quote box's lines from a short notation: "8-18 20 e8" is lines 8 to
// 18, line 20, then 8 empty lines; "e" alone is one empty line.
std::vector<std::string> boxLines(const std::string& notation) {
  std::vector<std::string> lines;
  std::istringstream words(notation);
  std::string word;
  while (words >> word) {
    if (word[0] == 'e') {
      // "e8" takes the count after the letter. An empty notation never enters the loop and stands
      // for a box with nothing in it.
      const int count = word.size() == 1 ? 1 : std::stoi(word.substr(1));
      lines.insert(lines.end(), static_cast<std::size_t>(count), "");
    } else if (const auto dash = word.find('-'); dash != std::string::npos) {
      for (int k = std::stoi(word.substr(0, dash)); k <= std::stoi(word.substr(dash + 1)); ++k) {
        lines.push_back(messageLine(k));
      }
    } else {
      lines.push_back(messageLine(std::stoi(word)));
    }
  }
  return lines;
}

// Seven lines surround the box's contents: marker, three intros, an empty line, top and bottom. A
// box of 12 lines thus makes a file of 19.
std::string quotedFile(const std::vector<std::string>& intros,
                       const std::vector<std::string>& box) {
  std::vector<std::string> lines = {marker};
  lines.insert(lines.end(), intros.begin(), intros.end());
  lines.push_back("");
  lines.push_back(boxTop);
  lines.insert(lines.end(), box.begin(), box.end());
  lines.push_back(boxBottom);
  return crlfLines(lines);
}

// Dots after a message that leaves the cursor at `column` characters, with
// the line end that the 80-column line puts before the dot that does not fit.
std::string dots(int column, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    // The break comes only when another dot follows, so a line filled exactly to column 80 gets
    // none. From column 25, 55 dots fit; with 100, the other 45 stand on the next line.
    if (column == 80) {
      out += "\r\n";
      column = 0;
    }
    out += '.';
    ++column;
  }
  return out;
}

// One dot is expected for each line read, starting at column 25, the width of the text before
// them. `tail` must be given already upper-cased.
std::string readingOutput(const std::string& tail, int lineCount) {
  return std::string("\r\n") + banner + "\r\n\r\nReading File Information " + dots(25, lineCount) +
         "\r\n" + tail + " Is Ready To Be Quoted\r\n";
}

const std::string asked = std::string("\r\n") + question + "\r\n";

// The text before the dots is 28 characters wide, so 52 dots fit before the first break.
std::string writingOutput(int copyDots) {
  return "\r\nWriting New Headers ....\r\nWriting Quote Box \r\nWriting Message Information " +
         dots(28, copyDots) + "\r\n";
}

struct LayoutCase {
  const char* name;
  int lineCount;
  std::set<int> empty;
  const char* box;
  // One more than the box's lines when copying stops at the last line (TwentyLines: 12 and 13),
  // but equal to them when it runs past the end (LastButOneEmptyRunsPastTheEnd: 20 and 20).
  int copyDots;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failure messages instead of its raw contents.
void PrintTo(const LayoutCase& c, std::ostream* out) {
  *out << c.name;
}

class QuoteLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(QuoteLayout, RewritesTheFileByTheCopyRules) {
  const LayoutCase& c = GetParam();
  TempDir dir;
  writeFile(dir.file("msg.txt"), crlfLines(message(c.lineCount, c.empty)));

  const ProgramRun run = runKelvndr({.args = {"msg.txt"}, .input = "\r", .directory = dir.path()});

  // The intros need all seven header lines. The only shorter case is the empty file, so no case
  // here tests a header cut off in the middle.
  const bool hasHeader = c.lineCount >= 7;
  const std::vector<std::string> intros =
      hasHeader ? std::vector<std::string>{dateIntro, subjectIntro, authorIntro}
                : std::vector<std::string>{emptyDateIntro, emptySubjectIntro, emptyAuthorIntro};
  EXPECT_EQ(readFile(dir.file("msg.txt")), quotedFile(intros, boxLines(c.box)));
  EXPECT_EQ(run.output, readingOutput("MSG.TXT", c.lineCount) + asked + writingOutput(c.copyDots));
  EXPECT_EQ(run.exitStatus, 0);
  // Nothing may be left beside the message, such as a working copy from the rewrite.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"msg.txt"});
}

// Both ends are included: range(8, 20, 2) is 8, 10 and so on up to 20.
std::set<int> range(int from, int to, int step = 1) {
  std::set<int> lines;
  for (int k = from; k <= to; k += step) lines.insert(k);
  return lines;
}

const LayoutCase layoutCases[] = {
    {"WorkedExample", 12, {10}, "8 9 11", 4},
    {"EmptyFile", 0, {}, "e4", 4},
    {"SevenLines", 7, {}, "e7", 7},
    {"EightLines", 8, {}, "", 1},
    {"NineLines", 9, {}, "8", 2},
    {"TenLines", 10, {}, "8 9", 3},
    {"TwentyLines", 20, {}, "8-19", 13},
    {"HundredLines", 100, {}, "8-99", 93},
    {"HundredThirtyLines", 130, {}, "8-129", 123},
    {"OneEmptyLine", 20, {8}, "9-19", 12},
    {"TwoEmptyLines", 20, {10, 11}, "8 9 e 12-19", 12},
    {"ThreeEmptyLines", 20, {10, 11, 12}, "8 9 e 13-19", 11},
    {"FourEmptyLines", 20, {10, 11, 12, 13}, "8 9 e e 14-19", 11},
    {"EvenLinesEmpty", 20, range(8, 20, 2), "9 11 13 15 17 19", 7},
    {"LastButOneEmptyRunsPastTheEnd", 20, {19}, "8-18 20 e8", 20},
    {"LastTwoEmpty", 20, {19, 20}, "8-18 e9", 20},
    {"OddLinesEmpty", 20, range(9, 19, 2), "8 10 12 14 16 18 20 e13", 20},
    {"OnlyLastEmpty", 20, {20}, "8-19", 13},
    {"NineLinesFirstEmpty", 9, {8}, "9 e8", 9},
    {"RunPastTheEndBeyondAHundred", 85, {84}, "8-83 85 e8", 85},
};

// GoogleTest builds test names from these, so each must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Messages, QuoteLayout, ::testing::ValuesIn(layoutCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(QuoteMode, LongLinesAndLongHeaderFieldsAreCopiedWhole) {
  TempDir dir;
  std::vector<std::string> lines = message(10);
  lines[2] = "Date: " + std::string(25, 'd') + "   XYZ" + "  trailing";  // cut after column 35
  // The blanks after the name are trimmed, while the two inside it must stay.
  lines[3] = "From: Ann  Lee" + std::string(30, ' ');
  // Only a to z are upper-cased; the bytes 82 and a4 hex must come through unchanged.
  lines[5] = "Subj: mixed Case \x82t\xa4 and more text past the field";
  lines[7] = std::string(200, 'x');
  writeFile(dir.file("msg.txt"), crlfLines(lines));

  runKelvndr({.args = {"msg.txt"}, .input = "\r", .directory = dir.path()});

  const std::string date = std::string(25, 'd') + "   X";            // 29 characters
  const std::string subject = "MIXED CASE \x82T\xa4 AND MORE TEXT";  // cut at 29, then trimmed
  EXPECT_EQ(readFile(dir.file("msg.txt")),
            quotedFile({std::string(13, ' ') + "In A Message Written On " + date,
                        std::string(20, ' ') + "Regarding (" + subject + ")",
                        std::string(32, ' ') + "Ann  Lee Wrote :"},
                       {std::string(200, 'x'), messageLine(9)}));
}

TEST(QuoteMode, KeysOtherThanEnterAreIgnoredAndLineFeedAnswersEnter) {
  TempDir dir;
  writeFile(dir.file("msg.txt"), crlfLines(message(9)));
  // On a terminal, Esc [ A is an arrow key and is ignored; here its first byte already ends the
  // run, so the line feed after it answers nothing.
  const ProgramRun run =
      runKelvndr({.args = {"msg.txt"}, .input = "a \t\x1b[A\n", .directory = dir.path()});
  // The Esc in the redirected input is the Esc key: the run ends there.
  EXPECT_EQ(readFile(dir.file("msg.txt")), crlfLines(message(9)));
  EXPECT_EQ(run.exitStatus, 0);

  // Works on the same file, which is still whole because the first run left it alone.
  const ProgramRun answered =
      runKelvndr({.args = {"msg.txt"}, .input = "a q\n", .directory = dir.path()});
  EXPECT_EQ(readFile(dir.file("msg.txt")),
            quotedFile({dateIntro, subjectIntro, authorIntro}, boxLines("8")));
  EXPECT_EQ(answered.exitStatus, 0);
}

TEST(QuoteMode, EscOrEndOfInputLeavesTheFileAlone) {
  // Esc, no input at all, and ignored keys followed by the end of input must all come to the same
  // result.
  for (const std::string input : {"\x1b", "", "xyz"}) {
    TempDir dir;
    const std::string original = crlfLines(message(12, {10}));
    writeFile(dir.file("msg.txt"), original);
    const ProgramRun run =
        runKelvndr({.args = {"msg.txt"}, .input = input, .directory = dir.path()});
    EXPECT_EQ(readFile(dir.file("msg.txt")), original);
    EXPECT_EQ(run.output, readingOutput("MSG.TXT", 12) + asked);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"msg.txt"});
  }
}

TEST(QuoteMode, RewrittenFileIsRefusedOnTheSecondRun) {
  TempDir dir;
  writeFile(dir.file("msg.txt"), crlfLines(message(20)));
  runKelvndr({.args = {"msg.txt"}, .input = "\r", .directory = dir.path()});
  const std::string quoted = readFile(dir.file("msg.txt"));

  const ProgramRun again =
      runKelvndr({.args = {"msg.txt"}, .input = "\r", .directory = dir.path()});
  EXPECT_EQ(readFile(dir.file("msg.txt")), quoted);
  // The 20-line message became 7 + 12 = 19 lines, hence 19 dots. The refusal stands where the
  // question would be, so the Enter supplied is never asked for.
  EXPECT_EQ(again.output,
            readingOutput("MSG.TXT", 19) +
                "\r\nThis Is A Message Written By You That Is Already Kelvandered\r\n");
  EXPECT_EQ(again.exitStatus, 0);
}

TEST(QuoteMode, MarkerWithATrailingBlankIsNotRefused) {
  TempDir dir;
  std::vector<std::string> lines = message(9);
  // The marker counts only as the whole first line, so one added blank makes this an ordinary
  // message. That line feeds none of the intros, which stay the usual ones.
  lines[0] = marker + " ";
  writeFile(dir.file("msg.txt"), crlfLines(lines));
  const ProgramRun run = runKelvndr({.args = {"msg.txt"}, .input = "\r", .directory = dir.path()});
  EXPECT_EQ(run.output, readingOutput("MSG.TXT", 9) + asked + writingOutput(2));
  EXPECT_EQ(readFile(dir.file("msg.txt")),
            quotedFile({dateIntro, subjectIntro, authorIntro}, boxLines("8")));
}

TEST(QuoteMode, LastLineWithoutLineEndAndEndOfFileByte) {
  TempDir dir;
  writeFile(dir.file("msg.txt"), crlfLines(message(9)) + messageLine(10) + "\x1a" + "junk\r\n");
  runKelvndr({.args = {"msg.txt"}, .input = "\r", .directory = dir.path()});
  EXPECT_EQ(readFile(dir.file("msg.txt")),
            quotedFile({dateIntro, subjectIntro, authorIntro}, boxLines("8 9")));
}

TEST(QuoteMode, ReadyLineFitsOrMovesToTheNextLine) {
  // A command tail of 58 characters and " Is Ready To Be Quoted" fill 80
  // columns; with 59 the message starts the next line, its blank included.
  for (const int length : {58, 59}) {
    TempDir dir;
    const std::string name = std::string(static_cast<std::size_t>(length - 4), 'm') + ".txt";
    writeFile(dir.file(name), crlfLines(message(9)));
    // Esc ends the run at the question, as only the ready line matters here.
    const ProgramRun run = runKelvndr({.args = {name}, .input = "\x1b", .directory = dir.path()});
    std::string upper = name;
    // The cast to unsigned char is needed because std::toupper is undefined for negative values
    // other than EOF.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const std::string separator = length == 58 ? "" : "\r\n";
    // Written out because readingOutput() has no room for a line break between the name and the
    // message.
    EXPECT_EQ(run.output, std::string("\r\n") + banner + "\r\n\r\nReading File Information " +
                              dots(25, 9) + "\r\n" + upper + separator +
                              " Is Ready To Be Quoted\r\n" + asked);
  }
}

TEST(QuoteMode, TrailingBlankInTheCommandTailIsShownButNotPartOfTheName) {
  TempDir dir;
  writeFile(dir.file("msg.txt"), crlfLines(message(9)));
  const ProgramRun run = runKelvndr({.args = {"msg.txt "}, .input = "\r", .directory = dir.path()});
  EXPECT_EQ(run.output, readingOutput("MSG.TXT ", 9) + asked + writingOutput(2));
  // A second entry here would mean that the blank had been taken into a file name.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"msg.txt"});
}

}  // namespace
}  // namespace kelvndr::testing
