// The offline mail reader's saves as their reader reads them: which files
// are saves, the fields by label, the body's lines, the refusal of a save
// of several messages, Latin-1 and UTF-8.

#include "readers/offline/offline_save.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "base/errors.h"
#include "message/message.h"
#include "message_lines.h"
#include "readers/offline/save_body.h"

namespace kelvndr {
namespace {

// A rule has to be exactly this long: DashesOneShort and EqualsOneLong below are no saves.
const std::string equalsRule(72, '=');
const std::string dashesRule(72, '-');

// A save: the record header of these label lines, then `body`, each line
// ended by `lineEnd`.
std::string save(const std::vector<std::string>& labels, const std::vector<std::string>& body,
                 const std::string& lineEnd = "\n") {
  // The label lines go in unchecked, so a case can pass malformed ones. With an empty body the
  // save ends at the line of dashes.
  std::string bytes = equalsRule + lineEnd;
  for (const std::string& line : labels) bytes += line + lineEnd;
  bytes += dashesRule + lineEnd;
  for (const std::string& line : body) bytes += line + lineEnd;
  return bytes;
}

// The box's lines of a message, as texts.
std::vector<Text> boxLines(const Message& message) {
  return testing::boxLineTexts(message);
}

// Each label is padded on the left so that its colon falls in column 8; a blank follows, and the
// value begins in column 10.
const std::vector<std::string> qwkLabels = {
    " System: Test BBS",    "   Area: Main Board", "   Date: 12-25-24 09:15",
    "   From: Alice Smith", "     To: All",        "   Subj: Hello"};

struct RecognitionCase {
  const char* name;
  std::string bytes;
  // False is met by anything but a message, a refusal included, so a refusal as such needs a test
  // of its own, as in SaveAll.
  bool isSave;
};

void PrintTo(const RecognitionCase& c, std::ostream* os) {
  *os << c.name;
}

class SaveRecognition : public ::testing::TestWithParam<RecognitionCase> {};

TEST_P(SaveRecognition, TellsASaveFromAnyOtherFile) {
  EXPECT_EQ(std::holds_alternative<Message>(readOfflineSave(GetParam().bytes)), GetParam().isSave);
}

// A header needs From and at least one of Date and Subj, in either order. One malformed line
// spoils it even when those are there: "  Date: x" has its colon in column 7, and the X of
// OneLetterLabel is too short although its colon is in place. The value may be missing, and then
// the blank after the colon may be too. NulInsideTheEqualsRule joins 36 signs, a NUL and the save
// from its 37th byte on, which brings the other 36 signs; the NUL is made by a constructor because
// a literal would end at it.
INSTANTIATE_TEST_SUITE_P(
    Files, SaveRecognition,
    ::testing::Values(
        RecognitionCase{"Qwk", save(qwkLabels, {"Hi."}), true},
        RecognitionCase{"FromAndDate", save({"   From: A", "   Date: x"}, {}), true},
        RecognitionCase{"FromAndSubj", save({"   Subj: x", "   From: A"}, {}), true},
        RecognitionCase{"FromAlone", save({"   From: A", "     To: B"}, {}), false},
        RecognitionCase{"NoFrom", save({"   Date: x", "   Subj: y"}, {}), false},
        RecognitionCase{"SevenLetterLabel", save({"Subject: x", "   From: A", "   Date: x"}, {}),
                        true},
        RecognitionCase{"ColonAtColumnSeven", save({"  Date: x", "   From: A"}, {}), false},
        RecognitionCase{"OneLetterLabel", save({"      X: x", "   From: A", "   Date: x"}, {}),
                        false},
        RecognitionCase{"DigitInLabel", save({"  Area2: x", "   From: A", "   Date: x"}, {}),
                        false},
        RecognitionCase{"NoBlankAfterColon", save({"   From:A", "   Date: x"}, {}), false},
        RecognitionCase{"LabelWithNoValue", save({"   From:", "   Date:"}, {}), true},
        RecognitionCase{"LabelsCaseMatters", save({"   FROM: A", "   DATE: x"}, {}), false},
        RecognitionCase{"NoLabelLines", equalsRule + "\n" + dashesRule + "\nbody\n", false},
        RecognitionCase{"NoDashes", equalsRule + "\n   From: A\n   Date: x\n", false},
        RecognitionCase{"DashesOneShort",
                        equalsRule + "\n   From: A\n   Date: x\n" + dashesRule.substr(1) + "\n",
                        false},
        RecognitionCase{"EqualsOneLong", "=" + save({"   From: A", "   Date: x"}, {}), false},
        RecognitionCase{"EqualsLineAlone", equalsRule, false},
        // The line rules drop a NUL: the rule is whole without it.
        RecognitionCase{"NulInsideTheEqualsRule",
                        std::string(36, '=') + std::string(1, '\0') +
                            save({"   From: A", "   Date: x"}, {}).substr(36),
                        true},
        RecognitionCase{"BlankLineFirst", "\n" + save({"   From: A", "   Date: x"}, {}), false},
        RecognitionCase{"ByteOrderMarkFirst", "\xEF\xBB\xBF" + save(qwkLabels, {}), true},
        RecognitionCase{"CrLfLines", save(qwkLabels, {"Hi."}, "\r\n"), true},
        RecognitionCase{"Capture",
                        "Msg #1\r\n----\r\nDate: 12-18-2026\r\nFrom: Ann\r\nTo: All\r\n"
                        "Subj: x\r\n----\r\nHi\r\n",
                        false},
        RecognitionCase{"Email", "From: ann@example.org\nDate: x\nSubject: y\n\nHi\n", false},
        RecognitionCase{"Empty", "", false}));

// The message read from a save that must be one.
Message read(const std::string& bytes) {
  // This throws because an ASSERT cannot stand in a function that returns a value; GoogleTest
  // reports the exception as a failure of the calling test.
  MessageReading reading = readOfflineSave(bytes);
  if (!std::holds_alternative<Message>(reading)) throw std::runtime_error("not read as a save");
  return std::get<Message>(std::move(reading));
}

struct FieldsCase {
  const char* name;
  // Whole header lines, padding included, in the order they are written.
  std::vector<std::string> labels;
  std::string date;
  std::string author;
  std::string subject;
};

void PrintTo(const FieldsCase& c, std::ostream* os) {
  *os << c.name;
}

class SaveFields : public ::testing::TestWithParam<FieldsCase> {};

// The body is the same in each case, since only the header is looked at here.
TEST_P(SaveFields, AreTakenByLabel) {
  const Message message = read(save(GetParam().labels, {"Hi."}));
  EXPECT_EQ(message.fields.date, GetParam().date);
  EXPECT_EQ(message.fields.author, GetParam().author);
  EXPECT_EQ(message.fields.subject, GetParam().subject);
  EXPECT_EQ(message.fields.encoding, Encoding::utf8);
}

// A date that reads as a mail date is rewritten, and any other stays as written, with its inner
// blanks: Dec 25 2024 keeps two before 12:45. A missing label gives an empty field. Controls
// become blanks before the ends are trimmed: tab, Ann, 0x01, Lee, 0x7f turns into " Ann Lee " and
// then "Ann Lee". The sharp s is upper-cased to its one capital letter, U+1E9E, not to SS.
// Literals are split before an e because a hex escape would take that letter as a further digit.
INSTANTIATE_TEST_SUITE_P(
    Saves, SaveFields,
    ::testing::Values(
        FieldsCase{"Qwk", qwkLabels, "12-25-24 09:15", "Alice Smith", "HELLO"},
        FieldsCase{"SoupDateReadAsMail",
                   {" Newsgr: comp.misc.test", "   Date: Wed, 25 Dec 2024 10:02:00 +0000",
                    "   From: Bart", "   Addr: bart@example.org", "   Subj: Hi"},
                   "12-25-2024 10:02",
                   "Bart",
                   "HI"},
        FieldsCase{"BlueWaveDateAsWritten",
                   {"   Date: Dec 25 2024  12:45", "   From: Fred Fidonet"},
                   "Dec 25 2024  12:45",
                   "Fred Fidonet",
                   ""},
        FieldsCase{"MissingLabels", {"   From: Ann", "   Subj: x"}, "", "Ann", "X"},
        FieldsCase{"FirstOfARepeatedLabel",
                   {"   From: Ann", "   From: Bob", "   Date: 1", "   Date: 2"},
                   "1",
                   "Ann",
                   ""},
        FieldsCase{"ValueFromColumnTen", {"   From:  Ann ", "   Date:"}, "", "Ann", ""},
        FieldsCase{"ControlsBecomeBlanks",
                   {"   From: \tAnn\x01Lee\x7f", "   Date: x\x1b[2Jy", "   Subj: a\tb"},
                   "x [2Jy",
                   "Ann Lee",
                   "A B"},
        FieldsCase{"SubjectUpperCasedInUtf8",
                   {"   From: Jos\xc3\xa9",
                    "   Subj: caf\xc3\xa9 cr\xc3\xa8me stra\xc3\x9f"
                    "e"},
                   "",
                   "Jos\xc3\xa9",
                   "CAF\xc3\x89 CR\xc3\x88ME STRA\xe1\xba\x9e"
                   "E"}));

TEST(SaveFieldsAreCut, ByColumnsAndWithoutTheBlanksLeftAtTheCut) {
  // 70 columns of letters, then a wide character that would pass 71.
  const std::string author = std::string(70, 'a') + "\xe6\x9d\xb1" + "b";
  // 66 columns of letters, a blank at column 67, then more.
  const std::string subject = std::string(66, 'x') + " yz";
  // 54 letters, a blank in column 55, then more: the cut falls before the m of column 56, and the
  // blank is not left at the end.
  const std::string date = std::string(54, 'd') + " " + "more";
  const Message message =
      read(save({"   From: " + author, "   Subj: " + subject, "   Date: " + date}, {}));
  // The bound is 71 columns. After 70 letters the two-column character would reach 72, so it is
  // dropped whole, and the b behind it does not move up into the free column.
  EXPECT_EQ(message.fields.author, std::string(70, 'a'));
  // The bound is 67 columns. The blank in column 67 fits but would end the field, so 66 letters
  // remain.
  EXPECT_EQ(message.fields.subject, std::string(66, 'X'));
  EXPECT_EQ(message.fields.date, std::string(54, 'd'));
}

// U+0345, a combining mark of no column, upper-cases to U+0399, a letter
// of one: the subject cut before it is upper-cased is cut again after.
TEST(SaveFieldsAreCut, AgainAfterUpperCasingWidensTheSubject) {
  const std::string ypogegrammeni = "\xcd\x85";
  // Before upper-casing this is 66 letters, two marks of no width and b, 67 columns in all, so the
  // first cut keeps everything. Upper-cased it is 66 + 1 + 1 + 1 = 69 columns, and the second cut
  // to 67 leaves one of the two new letters.
  const std::string subject = std::string(66, 'x') + ypogegrammeni + ypogegrammeni + "b";
  const Message message = read(save({"   From: A", "   Subj: " + subject}, {}));
  EXPECT_EQ(message.fields.subject, std::string(66, 'X') + "\xce\x99");
}

TEST(Latin1Saves, AreReadAsLatin1AndGivenInUtf8) {
  const Message message = read(save({"   From: Jos\xe9 M\xfcller",
                                     "   Subj: Caf\xe9 \x85 br\xfbl\xe9"
                                     "e",
                                     "   Date: 12-25-24 11:30"},
                                    {"Caf\xe9, na\xefve, \xb5 \xbd \xb0 \xdf \xa3"}));
  // A Latin-1 letter of one byte becomes two in UTF-8: 0xe9 gives 0xc3 0xa9.
  EXPECT_EQ(message.fields.author, "Jos\xc3\xa9 M\xc3\xbcller");
  // 0x85 is a C1 control in Latin-1: a blank.
  EXPECT_EQ(message.fields.subject,
            "CAF\xc3\x89   BR\xc3\x9bL\xc3\x89"
            "E");
  // Body lines are converted but not upper-cased, so the sharp s stays small here.
  EXPECT_EQ(boxLines(message), (std::vector<Text>{"Caf\xc3\xa9, na\xc3\xafve, \xc2\xb5 \xc2\xbd "
                                                  "\xc2\xb0 \xc3\x9f \xc2\xa3"}));
}

TEST(Latin1Saves, AreAnySaveThatIsNotWellFormedUtf8) {
  // One Latin-1 byte makes the whole file Latin-1, its UTF-8-looking pairs too.
  const Message message = read(save({"   From: Ann", "   Date: x"}, {"\xc3\xa9 \xe9"}));
  EXPECT_EQ(boxLines(message), (std::vector<Text>{"\xc3\x83\xc2\xa9 \xc3\xa9"}));
}

TEST(Utf8Saves, AreReadAsTheyStand) {
  const Message message = read(
      "\xEF\xBB\xBF" + save({"   From: Ann", "   Date: x"}, {"\xc3\xa9 \xe2\x98\xba \xc2\x85"}));
  // The last character, U+0085, is a control and stays in the body, where in a header field it
  // would become a blank. The mark before the save is skipped, or its first line would not be the
  // rule.
  EXPECT_EQ(boxLines(message), (std::vector<Text>{"\xc3\xa9 \xe2\x98\xba \xc2\x85"}));
}

TEST(SaveLines, FollowTheFileLineEndRules) {
  // A CR LF file: CR LF ends a line, and so does an LF alone, a NUL is
  // dropped; a byte 26 is a character, as in an e-mail, so that nothing
  // after it is lost.
  const Message message = read(
      save(qwkLabels, {"one", std::string("t\0wo", 4), "th\nree"}, "\r\n") + "\x1a" + "after\r\n");
  // The line "th", LF, "ree" comes out as two although the rest of the file uses CR LF. The byte
  // 26 stands in a literal of its own because the a of "after" would be read as part of the hex
  // escape.
  EXPECT_EQ(boxLines(message), (std::vector<Text>{"one", "two", "th", "ree",
                                                  "\x1a"
                                                  "after"}));
}

TEST(SaveAll, IsRefusedAsMoreThanOneMessage) {
  // The empty string that ends the first body puts an empty line before the second header, without
  // which that header would be body text. From and Subj are enough to make it a header.
  const std::string bytes =
      save(qwkLabels, {"First.", ""}) + save({"   From: Bob", "   Subj: Re"}, {"Second.", ""});
  // This calls the reader directly because read() throws on a refusal.
  const MessageReading reading = readOfflineSave(bytes);
  ASSERT_TRUE(std::holds_alternative<Circumstance>(reading));
  EXPECT_EQ(std::get<Circumstance>(reading), Circumstance::moreThanOneMessage);
}

TEST(SaveAll, TellsASecondMessageByAWholeRecordHeaderAfterAnEmptyLine) {
  // A line of '=' after an empty line that begins no record header, and a
  // record header after a line that is not empty: both are body lines.
  const std::vector<std::string> body = {"Text",     "",         equalsRule,     "below the rule",
                                         "",         equalsRule, "   From: Bob", "not a label",
                                         dashesRule, "x",        equalsRule,     "   From: Bob",
                                         dashesRule, "end"};
  const Message message = read(save(qwkLabels, body));
  // All 14 lines come back, the rules and label lines among them, and nothing is cut at either
  // end.
  EXPECT_EQ(boxLines(message), std::vector<Text>(body.begin(), body.end()));
}

TEST(SaveLimits, AreTheLineStoreBoundOfACapture) {
  // Gives the circumstance of the error raised, or ordinary when none is, so that a read that
  // succeeds fails the comparisons with lineStoreFull. An exception of another type is not caught
  // and fails the test.
  const auto circumstanceRaisedBy = [](const std::string& bytes) {
    try {
      readOfflineSave(bytes);
    } catch (const ProgramError& e) {
      // Checked on each error raised, apart from the circumstance that the callers compare.
      EXPECT_EQ(e.number, ErrorNumber::outOfStringSpace);
      return e.circumstance;
    }
    return Circumstance::ordinary;
  };
  // A header with no body: six label lines between the two rules, to which the texts below are
  // appended.
  const std::string head = save(qwkLabels, {});
  // Short lines: their count costs more than their bytes.
  std::string empties = head + std::string(lineStoreBudget / lineOverhead, '\n');
  // The division gives the number of empty lines whose overhead alone fills the budget, to within
  // less than one line; the header's eight lines come on top.
  EXPECT_EQ(circumstanceRaisedBy(empties), Circumstance::lineStoreFull);
  // A Latin-1 line past the bound.
  EXPECT_EQ(circumstanceRaisedBy(head + "\xe9" + std::string(lineStoreBudget, 'x')),
            Circumstance::lineStoreFull);
  // Within the bound: read.
  empties.resize(empties.size() - 64);
  // The resize takes 64 line ends off the tail, which makes room for the header's lines and leaves
  // the header whole. A body of nothing but empty lines still makes a message.
  EXPECT_TRUE(std::holds_alternative<Message>(readOfflineSave(empties)));
}

struct BodyCase {
  const char* name;
  // These are views of string literals, which live as long as the program, so the table owns no
  // text.
  std::vector<std::string_view> body;
  std::vector<std::string_view> quoted;
};

void PrintTo(const BodyCase& c, std::ostream* os) {
  *os << c.name;
}

class SaveBody : public ::testing::TestWithParam<BodyCase> {};

// A signature starts at the last line that is "-- " or a bare "--", and everything from there on
// goes. In LastSignatureLineCounts the first such line, with Bob, is therefore body text and only
// the second, with Ann, is cut.
TEST_P(SaveBody, KeepsTheMessageAndDropsWhatWasAddedToIt) {
  // The span does not own its lines, so the body has to outlive it; GetParam() refers to the case
  // itself, which lasts for the whole test. The lines are copied to a vector because std::span has
  // no ==.
  const std::span<const std::string_view> quoted = quotedBodyLines(GetParam().body);
  EXPECT_EQ(std::vector<std::string_view>(quoted.begin(), quoted.end()), GetParam().quoted);
}

// What was added is taken off from the end backwards. In SignatureAfterTheOrigin the signature
// goes first, then the empty line, the Origin line and the tear line, which leaves "Text.". At
// most one Origin and one tear line go: of "---", Origin a, "--- x", Origin b, the last two are
// dropped and the first two stay. A tear line is "---" alone or followed by a blank, so "----" and
// "---x" are text. Blank lines go at both ends, but those between texts and the indentation of a
// line are kept.
INSTANTIATE_TEST_SUITE_P(
    Bodies, SaveBody,
    ::testing::Values(
        BodyCase{"Empty", {}, {}}, BodyCase{"OnlyBlankLines", {"", " \t", ""}, {}},
        BodyCase{
            "BlankLinesAtBothEnds", {"", "  ", "one", "", "  two", "\t", ""}, {"one", "", "  two"}},
        BodyCase{"TearAndOrigin",
                 {"Text.", "", "--- HandMade BW Door 1.0", " * Origin: BBS (1:234/567)", ""},
                 {"Text."}},
        BodyCase{"BareTearLine", {"Text.", "---"}, {"Text."}},
        BodyCase{"TearLikeLinesThatAreNot", {"Text.", "----", "---x"}, {"Text.", "----", "---x"}},
        BodyCase{
            "SeenByLines",
            {"Text.", "--- Door", " * Origin: BBS (1:2/3)", "SEEN-BY: 1/2 3/4", "SEEN-BY: 5/6"},
            {"Text."}},
        BodyCase{"OneOriginAndOneTearLineOnly",
                 {"Text.", "---", " * Origin: a", "--- x", " * Origin: b"},
                 {"Text.", "---", " * Origin: a"}},
        BodyCase{"OriginNotAtTheEnd",
                 {"Text.", " * Origin: a", "More."},
                 {"Text.", " * Origin: a", "More."}},
        BodyCase{"SignatureWithBlank", {"Text.", "", "-- ", "Ann", "ann@example.org"}, {"Text."}},
        BodyCase{"SignatureStrippedByTheReader", {"Text.", "--", "Ann"}, {"Text."}},
        BodyCase{"LastSignatureLineCounts",
                 {"Quoted:", "-- ", "Bob", "", "Reply.", "-- ", "Ann"},
                 {"Quoted:", "-- ", "Bob", "", "Reply."}},
        BodyCase{"SignatureAfterTheOrigin",
                 {"Text.", "--- Door", " * Origin: BBS (1:2/3)", "", "-- ", "Ann", ""},
                 {"Text."}},
        BodyCase{"SignatureOnly", {"-- ", "Ann"}, {}},
        BodyCase{"TaglineKept",
                 {"Thanks.", "", "... Taglines are fun", "--- MultiMail/Linux v0.52", ""},
                 {"Thanks.", "", "... Taglines are fun"}},
        BodyCase{"LinesQuotedAsTheyStand",
                 {"a\tb", "", "", "   indented", "\x1b[1m"},
                 {"a\tb", "", "", "   indented", "\x1b[1m"}}));

}  // namespace
}  // namespace kelvndr
