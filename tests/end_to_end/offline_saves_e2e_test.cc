// Messages saved by an offline mail reader, end to end: the reader's real
// saves and hand-made variants quoted by their labels, whole file, in
// UTF-8; a save of several messages refused with the file as it was; files
// that only look like saves read as captures, as before.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_texts.h"
#include "run_program.h"

namespace kelvndr::testing {
namespace {

std::string saveFile(const std::string& name) {
  return readFile(std::string(KELVNDR_TEST_DATA) + "/multimail/" + name);
}

const std::string equalsRule(72, '=');
const std::string dashesRule(72, '-');

// A save as the reader writes it: the record header of these label lines,
// the body, and the empty line after it.
std::string save(const std::vector<std::string>& labels, const std::vector<std::string>& body,
                 const std::string& lineEnd = "\n") {
  std::vector<std::string> lines = {equalsRule};
  lines.insert(lines.end(), labels.begin(), labels.end());
  lines.push_back(dashesRule);
  lines.insert(lines.end(), body.begin(), body.end());
  lines.push_back("");
  return joined(lines, lineEnd);
}

const std::vector<std::string> qwkLabels = {
    " System: Test BBS",    "   Area: Main Board", "   Date: 12-25-24 09:15",
    "   From: Alice Smith", "     To: All",        "   Subj: Hello"};
// The intro lines of qwkLabels' fields, the blanks counted by hand.
const std::vector<std::string> qwkIntros = {
    blanks(21) + "In A Message Written On 12-25-24 09:15",  // 38 columns
    blanks(31) + "Regarding (HELLO)",                       // 17
    blanks(30) + "Alice Smith Wrote :",                     // 19
};

// The labels and intros of a message of qwk_all_mainboard.txt, in UTF-8.
const std::vector<std::string> accentedLabels = {
    " System: Test BBS",    "   Area: Main Board", "   Date: 12-25-24 11:30",
    "   From: José Müller", "     To: All",        "   Subj: Café crème brûlée"};
const std::vector<std::string> accentedIntros = {
    blanks(21) + "In A Message Written On 12-25-24 11:30",  // 38
    blanks(25) + "Regarding (CAFÉ CRÈME BRÛLÉE)",           // 29
    blanks(30) + "José Müller Wrote :",                     // 19
};

struct SaveCase {
  const char* name;
  std::string file;  // the save's bytes
  std::string lineEnd;
  std::vector<std::string> intros;
  std::vector<std::string> box;
  int lineCount;  // lines read: one dot each
};

void PrintTo(const SaveCase& c, std::ostream* os) {
  *os << c.name;
}

// A quoted file: the marker, the intro lines, an empty line and the box,
// in the frame given.
struct Frame {
  std::string marker;
  std::string top;
  std::string bottom;
};
const Frame utf8Frame = {utf8Marker, utf8BoxTop, utf8BoxBottom};

std::string quotedFile(const Frame& frame, const std::vector<std::string>& intros,
                       const std::vector<std::string>& box, const std::string& lineEnd) {
  std::vector<std::string> lines = {frame.marker};
  lines.insert(lines.end(), intros.begin(), intros.end());
  lines.push_back("");
  lines.push_back(frame.top);
  lines.insert(lines.end(), box.begin(), box.end());
  lines.push_back(frame.bottom);
  return joined(lines, lineEnd);
}

std::string dots(int count) {
  return std::string(static_cast<std::size_t>(count), '.');
}

// The console up to the question, as for every file: the code page 437
// banner, a dot a line read.
std::string readingOutput(const std::string& shownName, int lineCount) {
  return std::string("\r\n") + banner + "\r\n\r\nReading File Information " + dots(lineCount) +
         "\r\n" + shownName + " Is Ready To Be Quoted\r\n";
}

std::string consoleOutput(int lineCount, int copyDots) {
  return readingOutput("MSG.TXT", lineCount) + "\r\n" + question +
         "\r\n\r\nWriting New Headers ....\r\nWriting Quote Box \r\nWriting Message Information " +
         dots(copyDots) + "\r\n";
}

const std::string latin1Save =
    save({" System: Test BBS", "   Area: Main Board", "   Date: 12-25-24 11:30",
          "   From: Jos\xe9 M\xfcller", "     To: All",
          "   Subj: Caf\xe9 cr\xe8me br\xfbl\xe9"
          "e"},
         {"Caf\xe9, na\xefve, Z\xfcrich, se\xf1or, gar\xe7on, \xe0 la carte, K\xf6ln.",
          "mu: \xb5  half: \xbd  deg: \xb0  sharp-s: \xdf  Pound: \xa3"});

const SaveCase saveCases[] = {
    {"QwkSave", saveFile("qwk_01_short.txt"), "\n", qwkIntros, {"Just a short note."}, 10},
    {"SoupSaveWithLongSubjectAndMailDate",
     saveFile("soup_02_longsubj.txt"),
     "\n",
     {blanks(20) +
          "In A Message Written On 12-25-2024 10:02",  // 40
                                                       // The subject cut after its 67th column,
                                                       // then the blank there dropped.
      "Regarding (THIS IS A DELIBERATELY LONG SUBJECT LINE, WELL OVER FORTY CHARACTER)",  // 79
      blanks(11) + "Bartholomew Maximilian Fitzgerald-Worthington III Wrote :"},          // 57
     {"SOUP headers have no fixed width, so the subject and author are complete."},
     9},
    {"BlueWaveDateTearAndOrigin",
     saveFile("bw_04_tear_origin.txt"),
     "\n",
     {blanks(19) + "In A Message Written On Dec 25 2024  12:45",  // 42
      blanks(24) + "Regarding (TEAR AND ORIGIN TEST)",            // 32
      blanks(30) + "Fred Fidonet Wrote :"},                       // 20
     {"This message ends with a tear line and an origin line."},
     13},
    {"SignatureAfterTheOrigin",
     save(qwkLabels, {"Thanks, got it.", "", "--- Door 1.0", " * Origin: Test BBS (1:2/3)", "",
                      "-- ", "Alice", "alice@example.org"}),
     "\n",
     qwkIntros,
     {"Thanks, got it."},
     17},
    {"SeenByLines",
     save(qwkLabels, {"Echo text.", "  indented", "--- Door 1.0", " * Origin: Test BBS (1:2/3)",
                      "SEEN-BY: 1/2 3/4 5/6", "SEEN-BY: 7/8"}),
     "\n",
     qwkIntros,
     {"Echo text.", "  indented"},
     15},
    {"EmptyBody", save(qwkLabels, {}), "\n", qwkIntros, {}, 9},
    {"BlankLinesAtBothEnds",
     save(qwkLabels, {"", " \t", "First.", "", "", "Second.", "\t", ""}),
     "\n",
     qwkIntros,
     {"First.", "", "", "Second."},
     17},
    {"CrLfLineEnds",
     save(qwkLabels, {"Just a short note."}, "\r\n"),
     "\r\n",
     qwkIntros,
     {"Just a short note."},
     10},
    // A line that only ends with CR LF in a file of LF lines keeps its CR.
    {"LfMajorityKeepsAStrayCarriageReturn",
     save(qwkLabels, {"one\rtwo", "three"}),
     "\n",
     qwkIntros,
     {"one\rtwo", "three"},
     11},
    {"Utf8Save",
     save(accentedLabels, {"Café, naïve, Zürich — à la carte ☺", "mu: µ  sharp-s: ß"}),
     "\n",
     accentedIntros,
     {"Café, naïve, Zürich — à la carte ☺", "mu: µ  sharp-s: ß"},
     11},
    {"Latin1Save",
     latin1Save,
     "\n",
     accentedIntros,
     {"Café, naïve, Zürich, señor, garçon, à la carte, Köln.",
      "mu: µ  half: ½  deg: °  sharp-s: ß  Pound: £"},
     11},
    {"ByteOrderMarkFirst",
     "\xEF\xBB\xBF" + saveFile("qwk_01_short.txt"),
     "\n",
     qwkIntros,
     {"Just a short note."},
     10},
    {"EqualsLineAfterAnEmptyLineThatBeginsNoRecord",
     save(qwkLabels, {"Above the rule.", "", equalsRule, "Below the rule."}),
     "\n",
     qwkIntros,
     {"Above the rule.", "", equalsRule, "Below the rule."},
     13},
};

class OfflineSave : public ::testing::TestWithParam<SaveCase> {};

TEST_P(OfflineSave, IsQuotedByItsLabelsInUtf8) {
  const SaveCase& c = GetParam();
  TempDir dir;
  writeFile(dir.file("msg.txt"), c.file);
  const ProgramRun run = runKelvndr({.args = {"msg.txt"}, .input = "\r", .directory = dir.path()});
  EXPECT_EQ(readFile(dir.file("msg.txt")), quotedFile(utf8Frame, c.intros, c.box, c.lineEnd));
  // A dot for each box line and one for the end of the copy.
  EXPECT_EQ(run.output, consoleOutput(c.lineCount, static_cast<int>(c.box.size()) + 1));
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.exitStatus, 0);
}

INSTANTIATE_TEST_SUITE_P(Saves, OfflineSave, ::testing::ValuesIn(saveCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(OfflineSaveQuoted, IsRefusedTheSecondTime) {
  TempDir dir;
  writeFile(dir.file("msg.txt"), saveFile("qwk_01_short.txt"));
  ASSERT_EQ(runKelvndr({.args = {"msg.txt"}, .input = "\r", .directory = dir.path()}).exitStatus,
            0);
  const std::string quoted = readFile(dir.file("msg.txt"));
  const ProgramRun again =
      runKelvndr({.args = {"msg.txt"}, .input = "\r", .directory = dir.path()});
  EXPECT_EQ(readFile(dir.file("msg.txt")), quoted);
  EXPECT_NE(again.output.find("This Is A Message Written By You That Is Already Kelvandered"),
            std::string::npos)
      << again.output;
}

TEST(OfflineSaveAll, IsRefusedWith65AndTheFileAsItWas) {
  TempDir dir;
  const std::string original = saveFile("qwk_all_mainboard.txt");
  writeFile(dir.file("all.txt"), original);
  const ProgramRun run = runKelvndr({.args = {"all.txt"}, .input = "\r", .directory = dir.path()});
  EXPECT_EQ(readFile(dir.file("all.txt")), original);
  // The report comes after the reading, before the question.
  // 71 dots: 55 fill the first line to its 80th column, 16 go on the next.
  EXPECT_EQ(run.output, std::string("\r\n") + banner + "\r\n\r\nReading File Information " +
                            dots(55) + "\r\n" + dots(16) + "\r\nALL.TXT Is Ready To Be Quoted\r\n" +
                            "\r\n" + errorReport(65));
  EXPECT_EQ(run.errors, "kelvndr: all.txt: holds more than one message (error 65)\n");
  EXPECT_EQ(run.exitStatus, 65);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"all.txt"});
}

// Files that only look like saves keep the capture's rules: fields from
// lines 3, 4 and 6 at columns 7 to 35, the box from line 8 on, its last
// line left out; the frame in UTF-8, as for any ASCII file of LF lines.
struct LookAlikeCase {
  const char* name;
  std::string file;
  std::vector<std::string> intros;
  std::vector<std::string> box;
  int lineCount;
};

void PrintTo(const LookAlikeCase& c, std::ostream* os) {
  *os << c.name;
}

const LookAlikeCase lookAlikes[] = {
    // The second line's colon at column 7: no label line.
    {"ColonAtColumnSeven",
     joined({equalsRule, "  Date: 12-25-24 09:15", "   From: Alice Smith", "   Subj: Hello",
             dashesRule, "x", "y", "Line eight.", "Line nine.", "Last."},
            "\n"),
     {blanks(21) + "In A Message Written On m: Alice Smith",  // 38
      blanks(34) + "Regarding ()",                            // 12
      blanks(32) + "j: Hello Wrote :"},                       // 16
     {"Line eight.", "Line nine."},
     10},
    // A record header without a From label.
    {"NoFromLabel",
     joined({equalsRule, "   Date: 12-25-24 09:15", "     To: All", "   Subj: Hello", dashesRule,
             "x", "y", "Line eight.", "Last."},
            "\n"),
     {blanks(25) + "In A Message Written On o: All",  // 30
      blanks(34) + "Regarding ()",                    // 12
      blanks(32) + "j: Hello Wrote :"},               // 16
     {"Line eight."},
     9},
};

class OfflineSaveLookAlike : public ::testing::TestWithParam<LookAlikeCase> {};

TEST_P(OfflineSaveLookAlike, IsReadAsACapture) {
  const LookAlikeCase& c = GetParam();
  TempDir dir;
  writeFile(dir.file("msg.txt"), c.file);
  const ProgramRun run = runKelvndr({.args = {"msg.txt"}, .input = "\r", .directory = dir.path()});
  EXPECT_EQ(readFile(dir.file("msg.txt")), quotedFile(utf8Frame, c.intros, c.box, "\n"));
  EXPECT_EQ(run.output, consoleOutput(c.lineCount, static_cast<int>(c.box.size()) + 1));
  EXPECT_EQ(run.exitStatus, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, OfflineSaveLookAlike, ::testing::ValuesIn(lookAlikes),
                         [](const auto& test) { return std::string(test.param.name); });

// A saved e-mail is still read by its own reader: its header block is no
// record header.
TEST(OfflineSaveReader, LeavesASavedEmailToItsOwnReader) {
  TempDir dir;
  writeFile(dir.file("msg.txt"),
            joined({"From: Ann Lee <ann@example.org>", "Date: Fri, 18 Dec 2026 21:47:03 +0000",
                    "Subject: winter swap meet", "", "Hello all,", "see you."},
                   "\n"));
  const ProgramRun run = runKelvndr({.args = {"msg.txt"}, .input = "\r", .directory = dir.path()});
  EXPECT_EQ(readFile(dir.file("msg.txt")),
            quotedFile(utf8Frame,
                       {blanks(20) + "In A Message Written On 12-18-2026 21:47",  // 40
                        blanks(26) + "Regarding (WINTER SWAP MEET)",              // 28
                        blanks(32) + "Ann Lee Wrote :"},                          // 15
                       {"Hello all,", "see you."}, "\n"));
  EXPECT_EQ(run.output, consoleOutput(6, 3));
  EXPECT_EQ(run.exitStatus, 0);
}

}  // namespace
}  // namespace kelvndr::testing
