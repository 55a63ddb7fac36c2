// Messages saved as UTF-8, end to end: quoted and stamped in UTF-8, fields
// cut and lines centred by columns; every other file by the code page 437
// rules, byte for byte as before.

#include <gtest/gtest.h>

#include <regex>

#include "expected_texts.h"
#include "run_program.h"

namespace kelvndr::testing {
namespace {

// A message: lines 1 to 7 with the given date, author and subject lines,
// then `body`.
std::vector<std::string> message(const std::string& date, const std::string& from,
                                 const std::string& subject, const std::vector<std::string>& body) {
  std::vector<std::string> lines = {"Msg #3 of 9", "----",  date,  from,
                                    "To:   All",   subject, "----"};
  lines.insert(lines.end(), body.begin(), body.end());
  return lines;
}

// The body every case quotes: the box holds all of it but its last line.
const std::vector<std::string> body = {"Grüße aus Köln,", "", "à bientôt ☺", "— Ann", "end"};
const std::vector<std::string> boxed = {"Grüße aus Köln,", "à bientôt ☺", "— Ann"};

struct QuoteCase {
  const char* name;
  std::string file;  // the message file's bytes
  bool utf8;         // the frame expected: UTF-8 or code page 437
  std::string lineEnd;
  std::vector<std::string> intros;  // the three intro lines, blanks counted by hand
  std::vector<std::string> box;
  int lineCount;  // lines read: one dot each
};

void PrintTo(const QuoteCase& c, std::ostream* os) {
  *os << c.name;
}

std::string quotedFile(const QuoteCase& c) {
  std::vector<std::string> lines = {c.utf8 ? utf8Marker : marker};
  lines.insert(lines.end(), c.intros.begin(), c.intros.end());
  lines.push_back("");
  lines.push_back(c.utf8 ? utf8BoxTop : boxTop);
  lines.insert(lines.end(), c.box.begin(), c.box.end());
  lines.push_back(c.utf8 ? utf8BoxBottom : boxBottom);
  return joined(lines, c.lineEnd);
}

// The console, as it is for every file: the code page 437 banner.
std::string consoleOutput(int lineCount, int copyDots) {
  return std::string("\r\n") + banner + "\r\n\r\nReading File Information " +
         std::string(static_cast<std::size_t>(lineCount), '.') +
         "\r\nMSG.TXT Is Ready To Be Quoted\r\n\r\n" + question +
         "\r\n\r\nWriting New Headers ....\r\nWriting Quote Box \r\nWriting Message Information " +
         std::string(static_cast<std::size_t>(copyDots), '.') + "\r\n";
}

const std::string latinDate = "Date: 12-22-26 10:15";
const std::string latinFrom = "From: José Müller";
const std::string latinSubject = "Subj: crème brûlée";
const std::vector<std::string> latinIntros = {
    blanks(21) + "In A Message Written On 12-22-26 10:15",  // 38 columns
    blanks(28) + "Regarding (CRÈME BRÛLÉE)",                // 24
    blanks(30) + "José Müller Wrote :",                     // 19
};
const std::string latinCrLf = joined(message(latinDate, latinFrom, latinSubject, body), "\r\n");

const std::string wide28 = repeatedText("中", 14);

const QuoteCase quoteCases[] = {
    {"AccentedLatinFields", latinCrLf, true, "\r\n", latinIntros, boxed, 12},
    {"GreekFields",
     joined(
         message("Date: 22/12/2026", "From: Σωκράτης Παπαδόπουλος", "Subj: καλημέρα κόσμε", body),
         "\r\n"),
     true,
     "\r\n",
     {blanks(23) + "In A Message Written On 22/12/2026",  // 34
      blanks(27) + "Regarding (ΚΑΛΗΜΈΡΑ ΚΌΣΜΕ)",          // 26
      blanks(25) + "Σωκράτης Παπαδόπουλος Wrote :"},      // 29
     boxed,
     12},
    {"CyrillicFields",
     joined(message("Date: 22.12.2026 10:15", "From: Иван Петров", "Subj: привет, мир", body),
            "\r\n"),
     true,
     "\r\n",
     {blanks(20) + "In A Message Written On 22.12.2026 10:15",  // 40
      blanks(28) + "Regarding (ПРИВЕТ, МИР)",                   // 23
      blanks(30) + "Иван Петров Wrote :"},                      // 19
     boxed,
     12},
    // 28 columns and a wide character: the wide one is not taken, nor what
    // follows; 27 columns and a wide one make 29, which is taken.
    {"WideCharactersAtTheTwentyNinthColumn",
     joined(message("Date: ２０２６", "From: " + wide28 + "中x",
                    "Subj: " + std::string(27, 'a') + "中b", body),
            "\r\n"),
     true,
     "\r\n",
     {blanks(24) + "In A Message Written On ２０２６",            // 32
      blanks(19) + "Regarding (" + std::string(27, 'A') + "中)",  // 41
      blanks(22) + wide28 + " Wrote :"},                          // 36
     boxed,
     12},
    {"CombiningAccentTakesNoColumn",
     joined(message("Date: 12-22-2026", "From: Jose\u0301 Mu\u0308ller", "Subj: cafe\u0301 au lait",
                    body),
            "\r\n"),
     true,
     "\r\n",
     {blanks(23) + "In A Message Written On 12-22-2026",  // 34
      blanks(28) + "Regarding (CAFE\u0301 AU LAIT)",      // 24
      blanks(30) + "Jose\u0301 Mu\u0308ller Wrote :"},    // 19
     boxed,
     12},
    {"SubjectUpperCasedCharacterByCharacter",
     joined(message(latinDate, latinFrom, "Subj: été ß, жар, ﬁn 中", body), "\r\n"),
     true,
     "\r\n",
     {latinIntros[0], blanks(25) + "Regarding (ÉTÉ ẞ, ЖАР, ﬁN 中)", latinIntros[2]},  // 29
     boxed,
     12},
    {"LfFile", joined(message(latinDate, latinFrom, latinSubject, body), "\n"), true, "\n",
     latinIntros, boxed, 12},
    // The data ends at the byte 26: what follows is not looked at.
    {"EndOfFileByteWithBytesAfterIt", latinCrLf + "\x1a\xff\xfe junk\r\n", true, "\r\n",
     latinIntros, boxed, 12},
    {"AsciiOnlyFileIsCodePage437",
     joined(message("Date: 12-22-26", "From: Ann Lee", "Subj: re: lunch", {"Hi,", "bye", "end"}),
            "\r\n"),
     false,
     "\r\n",
     {blanks(24) + "In A Message Written On 12-22-26", blanks(29) + "Regarding (RE: LUNCH)",
      blanks(32) + "Ann Lee Wrote :"},
     {"Hi,", "bye"},
     10},
    // The same with LF line ends, as a Linux editor saves it: a UTF-8 file.
    {"AsciiOnlyLfFileIsUtf8",
     joined(message("Date: 12-22-26", "From: Ann Lee", "Subj: re: lunch", {"Hi,", "bye", "end"}),
            "\n"),
     true,
     "\n",
     {blanks(24) + "In A Message Written On 12-22-26", blanks(29) + "Regarding (RE: LUNCH)",
      blanks(32) + "Ann Lee Wrote :"},
     {"Hi,", "bye"},
     10},
    // One byte that is not UTF-8: code page 437 rules, fields by bytes, the
    // subject's a to z upper-cased, the lines centred by their bytes.
    {"OneMalformedSequenceIsCodePage437",
     joined(message(latinDate, latinFrom, latinSubject,
                    {"Gr\xfc\xdf"
                     "e",
                     "end"}),
            "\r\n"),
     false,
     "\r\n",
     {latinIntros[0],
      blanks(26) + "Regarding (CR\xc3\xa8ME BR\xc3\xbbL\xc3\xa9"
                   "E)",                                  // 27 bytes
      blanks(29) + "Jos\xc3\xa9 M\xc3\xbcller Wrote :"},  // 21 bytes
     {"Gr\xfc\xdf"
      "e"},
     9},
};

class Utf8Quote : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(Utf8Quote, RewritesTheFileInItsOwnEncoding) {
  const QuoteCase& c = GetParam();
  TempDir dir;
  writeFile(dir.file("msg.txt"), c.file);
  const ProgramRun run = runKelvndr({.args = {"msg.txt"}, .input = "\r", .directory = dir.path()});
  EXPECT_EQ(readFile(dir.file("msg.txt")), quotedFile(c));
  // A dot for each copied line and one for the step that ends the copy.
  EXPECT_EQ(run.output, consoleOutput(c.lineCount, static_cast<int>(c.box.size()) + 1));
  EXPECT_EQ(run.exitStatus, 0);
}

INSTANTIATE_TEST_SUITE_P(Messages, Utf8Quote, ::testing::ValuesIn(quoteCases),
                         [](const auto& test) { return std::string(test.param.name); });

const std::string refusal = "\r\nThis Is A Message Written By You That Is Already Kelvandered\r\n";

// Quoted once, then again: the second run is refused and changes nothing.
void expectRefusedTheSecondTime(const std::string& original) {
  TempDir dir;
  writeFile(dir.file("msg.txt"), original);
  ASSERT_EQ(runKelvndr({.args = {"msg.txt"}, .input = "\r", .directory = dir.path()}).exitStatus,
            0);
  const std::string quoted = readFile(dir.file("msg.txt"));
  ASSERT_NE(quoted, original);
  const ProgramRun again =
      runKelvndr({.args = {"msg.txt"}, .input = "\r", .directory = dir.path()});
  EXPECT_EQ(readFile(dir.file("msg.txt")), quoted);
  EXPECT_NE(again.output.find(refusal), std::string::npos) << again.output;
  EXPECT_EQ(again.exitStatus, 0);
}

TEST(Utf8Refusal, AUtf8FileQuotedOnceIsRefused) {
  expectRefusedTheSecondTime(latinCrLf);
}

TEST(Utf8Refusal, AnAsciiLfFileQuotedOnceIsRefused) {
  expectRefusedTheSecondTime(
      joined(message("Date: 12-22-26", "From: Ann Lee", "Subj: re: lunch", {"Hi,", "end"}), "\n"));
}

TEST(Utf8Refusal, ACodePage437FileQuotedOnceIsStillRefused) {
  expectRefusedTheSecondTime(latinCrLf + "caf\x82\r\n");
}

// The stamp lines that a run appended: the empty line and the stamp, whose
// date and time are read back to build what is expected.
struct StampCase {
  const char* name;
  std::string existing;  // the file before, or none when it is not there
  bool exists;
  std::vector<std::string> args;  // after the file name
  std::string locale;
  std::string lineEnd;
  std::string leftGuillemets, rightGuillemets;
  std::string shownName;
  int leadingBlanks;  // counted by hand, in columns
};

void PrintTo(const StampCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string typedName[] = {"+josé", "\x82", "€", "😀"};
const std::string asciiFile = "Just ASCII text\r\n";

// The append reads the file in blocks of 128 KiB: a character may be split
// between two, and a byte that is not UTF-8 may come only after the first.
const std::string firstBlock = joined({std::string(131068, 'a')}, "\r\n") + "\xc3";
const std::string acrossBlocks = firstBlock + "\xa9t\xc3\xa9\r\n";
const std::string malformedLater = "caf\xc3\xa9\r\n" + firstBlock + "\xa9\r\n\xff\r\n";

const StampCase stampCases[] = {
    // Typed in UTF-8: each character as it is; byte 130 is é.
    {"Utf8FileUtf8Locale",
     latinCrLf,
     true,
     {typedName, typedName + 4},
     "LC_ALL=C.UTF-8",
     "\r\n",
     "««",
     "»»",
     "JOSÉ É € 😀",
     13},  // 54 columns
    // Elsewhere each byte above 127 is its code page 437 character, then
    // upper-cased: ƒ Ƒ, ÿ Ÿ.
    {"Utf8FileCLocale",
     latinCrLf,
     true,
     {typedName, typedName + 4},
     "LC_ALL=C",
     "\r\n",
     "««",
     "»»",
     "JOS├⌐ É ΓÉ¼ ≡ƑŸÇ",
     10},  // 59 columns
    {"Utf8LfFile",
     joined({"Grüße", "end"}, "\n"),
     true,
     {"+zoë"},
     "LC_ALL=C.UTF-8",
     "\n",
     "««",
     "»»",
     "ZOË",
     17},
    {"Utf8NameCutAtTwentyNineColumns",
     latinCrLf,
     true,
     {"+" + std::string(28, 'a') + "中x"},
     "LC_ALL=C.UTF-8",
     "\r\n",
     "««",
     "»»",
     std::string(28, 'A'),
     4},
    {"Utf8CharacterAcrossTwoBlocks",
     acrossBlocks,
     true,
     {"+é"},
     "LC_ALL=C.UTF-8",
     "\r\n",
     "««",
     "»»",
     "É",
     18},
    {"MalformedAfterTheFirstBlock",
     malformedLater,
     true,
     {"+é"},
     "LC_ALL=C.UTF-8",
     "\r\n",
     "\xae\xae",
     "\xaf\xaf",
     "\x82",
     18},
    // Code page 437 files, new ones and ASCII-only ones too: as before.
    {"AsciiFile",
     asciiFile,
     true,
     {typedName, typedName + 4},
     "LC_ALL=C.UTF-8",
     "\r\n",
     "\xae\xae",
     "\xaf\xaf",
     "JOS\x82 \x82 ? ?",
     13},
    // ASCII with LF line ends: a UTF-8 file.
    {"AsciiLfFile",
     "Just ASCII text\nand more\n",
     true,
     {"+josé"},
     "LC_ALL=C.UTF-8",
     "\n",
     "««",
     "»»",
     "JOSÉ",
     16},
    {"EmptyFile",
     "",
     true,
     {"+josé"},
     "LC_ALL=C.UTF-8",
     "\r\n",
     "\xae\xae",
     "\xaf\xaf",
     "JOS\x82",
     16},
    {"NewFile",
     "",
     false,
     {"+josé"},
     "LC_ALL=C.UTF-8",
     "\r\n",
     "\xae\xae",
     "\xaf\xaf",
     "JOS\x82",
     16},
    {"NewFileCLocale",
     "",
     false,
     {"+josé"},
     "LC_ALL=C",
     "\r\n",
     "\xae\xae",
     "\xaf\xaf",
     "JOS\xc3\xa9",
     16},
    // A byte that begins no UTF-8 character, a C1 control code among them,
    // stays the byte it is.
    {"CodePage437FileStrayBytesStay",
     "caf\x82\r\n",
     true,
     {"+\x82", "caf\xc2\x85"},
     "LC_ALL=C.UTF-8",
     "\r\n",
     "\xae\xae",
     "\xaf\xaf",
     "\x82 CAF\xc2\x85",
     15},
};

class Utf8Stamp : public ::testing::TestWithParam<StampCase> {};

TEST_P(Utf8Stamp, AppendsTheStampInTheFilesEncodingCentredByColumns) {
  const StampCase& c = GetParam();
  TempDir dir;
  if (c.exists) writeFile(dir.file("r.msg"), c.existing);
  std::vector<std::string> args = {"r.msg"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const ProgramRun run =
      runKelvndr({.args = args, .directory = dir.path(), .extraEnv = {c.locale}});
  EXPECT_EQ(run.output, stampProgress);
  EXPECT_EQ(run.exitStatus, 0);

  const std::string after = readFile(dir.file("r.msg"));
  ASSERT_EQ(after.substr(0, c.existing.size()), c.existing);
  const std::string appended = after.substr(c.existing.size());
  std::smatch when;
  static const std::regex dateAndTime(" on (\\d\\d-\\d\\d-\\d{4}) at (\\d\\d:\\d\\d:\\d\\d) ");
  ASSERT_TRUE(std::regex_search(appended, when, dateAndTime)) << appended;
  EXPECT_EQ(appended, c.lineEnd + blanks(c.leadingBlanks) + c.leftGuillemets + " Written by " +
                          c.shownName + " on " + when[1].str() + " at " + when[2].str() + " " +
                          c.rightGuillemets + c.lineEnd);
}

INSTANTIATE_TEST_SUITE_P(Files, Utf8Stamp, ::testing::ValuesIn(stampCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace kelvndr::testing
