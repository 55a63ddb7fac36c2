// Lines wider than 79 columns cut at line-break opportunities, each piece
// written out by hand.
#include "text/line_wrapping.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "expected_texts.h"

namespace kelvndr {
namespace {

using testing::repeatedText;

struct WrapCase {
  const char* name;
  std::string line;
  std::vector<std::string> pieces;
};

void PrintTo(const WrapCase& c, std::ostream* os) {
  *os << c.name;
}

// 13 words of five letters and a blank: 78 columns with the last blank.
const std::string words13 = repeatedText("words ", 13);

const WrapCase wrapCases[] = {
    {"ShortLineUnchanged", "Hi Tom,  ", {"Hi Tom,  "}},
    {"Exactly79ColumnsUnchanged", std::string(78, 'a') + " ", {std::string(78, 'a') + " "}},
    {"Exactly79ColumnsOfWordsUnchanged", words13 + "b", {words13 + "b"}},
    {"EightyColumnsWrapped", words13 + "bc", {repeatedText("words ", 12) + "words", "bc"}},
    {"EightyOneColumnsWrapped", words13 + "b cd", {words13 + "b", "cd"}},
    {"AsciiParagraph",
     "The swap meet is on Saturday at ten in the church hall on Elm Street, bring a table "
     "and your own cash box; we close at four.",
     {"The swap meet is on Saturday at ten in the church hall on Elm Street, bring a",
      "table and your own cash box; we close at four."}},
    {"BlanksAtTheBreakGo",
     std::string(70, 'a') + "      " + std::string(20, 'b') + "   ",
     {std::string(70, 'a'), std::string(20, 'b')}},
    {"AfterAHyphen",
     std::string(70, 'a') + " well-known things",
     {std::string(70, 'a') + " well-", "known things"}},
    {"AfterASlash",
     std::string(60, 'a') + " see /usr/share/doc/kelvndr/README",
     {std::string(60, 'a') + " see /usr/share/", "doc/kelvndr/README"}},
    // 45 ideographs take 90 columns: 39 of them fill 78.
    {"BetweenIdeographs", repeatedText("中", 45), {repeatedText("中", 39), repeatedText("中", 6)}},
    // No break before the full stop: it goes with the ideograph before it.
    {"IdeographicFullStopStaysWithItsWord",
     repeatedText("中", 38) + "文。" + repeatedText("中", 5),
     {repeatedText("中", 38), "文。" + repeatedText("中", 5)}},
    {"BetweenHangulSyllables",
     repeatedText("한", 41),
     {repeatedText("한", 39), repeatedText("한", 2)}},
    // Thai has no breaks without a dictionary but at its blanks.
    {"ThaiOnlyAtBlanks",
     repeatedText("ภาษาไทย", 10) + " " + repeatedText("ก", 20),
     {repeatedText("ภาษาไทย", 10), repeatedText("ก", 20)}},
    {"LongWordAlone", "see " + std::string(90, 'x') + " now", {"see", std::string(90, 'x'), "now"}},
    {"LongAddressAlone",
     "the minutes <https://example.org/" + std::string(70, 'm') + "> now",
     {"the minutes <https://example.org/", std::string(70, 'm') + "> now"}},
    {"QuotedLine",
     "> > " + words13 + "and more",
     {"> > " + repeatedText("words ", 11) + "words", "> > words and more"}},
    {"QuotedLineWithoutBlanks",
     ">>" + words13 + "tail",
     {">>" + repeatedText("words ", 12) + "words", ">>tail"}},
    {"IndentedLine",
     "    " + words13 + "tail",
     {"    " + repeatedText("words ", 11) + "words", "    words tail"}},
    // A run wider than half the columns would leave the pieces no room.
    {"WideRunNotRepeated",
     std::string(50, ' ') + words13,
     {std::string(50, ' ') + "words words words words words", repeatedText("words ", 7) + "words"}},
    {"OnlyTheRun", repeatedText("> ", 45), {repeatedText("> ", 45)}},
    // 77 and a wide character make 79, which fits; 78 and one make 80.
    {"WideCharacterAtTheLimit",
     std::string(76, 'a') + " 中文",
     {std::string(76, 'a') + " 中", "文"}},
    {"WideCharacterPastTheLimit", std::string(77, 'a') + " 中文", {std::string(77, 'a'), "中文"}},
    // A combining mark takes no column and stays with its letter.
    {"CombiningMarkAtTheLimit",
     std::string(77, 'a') + " e\u0301 more",
     {std::string(77, 'a') + " e\u0301", "more"}},
    {"CombiningMarkPastTheLimit",
     std::string(78, 'a') + " e\u0301e\u0301 more",
     {std::string(78, 'a'), "e\u0301e\u0301 more"}},
    // Characters of four bytes (two UTF-16 units): 41 emoji take 82
    // columns, and break as ideographs do.
    {"BetweenEmoji",
     repeatedText("\U0001F600", 41),
     {repeatedText("\U0001F600", 39), repeatedText("\U0001F600", 2)}},
    {"AfterCharactersOfFourBytes",
     repeatedText("\U0001D400 ", 40) + "x",
     {repeatedText("\U0001D400 ", 39) + "\U0001D400", "x"}},
    // A byte that begins no character takes a column and breaks nothing.
    {"IllFormedByteBeforeTheBreak",
     "\xff " + words13 + "tail",
     {"\xff " + repeatedText("words ", 12) + "words", "tail"}},
    // 35,000 letters of two bytes and blanks: 105,000 bytes, 70,000
    // columns, 40 of the pairs to a piece.
    {"LongerThan64KiB", repeatedText("\u00e9 ", 35000),
     std::vector<std::string>(875, repeatedText("\u00e9 ", 39) + "\u00e9")},
};

class WrappedLine : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrappedLine, IsCutIntoItsPieces) {
  const WrapCase& c = GetParam();
  LineWrapper wrapper;
  std::vector<Text> pieces;
  wrapper.wrapLine(c.line, pieces);
  EXPECT_EQ(pieces, c.pieces);
}

INSTANTIATE_TEST_SUITE_P(Lines, WrappedLine, ::testing::ValuesIn(wrapCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(LineWrapper, WrapsTheSameWhateverTheLocale) {
  const char* const old = std::getenv("LANG");
  const std::string saved = old ? old : "";
  setenv("LANG", "th_TH.UTF-8", 1);
  LineWrapper wrapper;
  std::vector<Text> pieces;
  wrapper.wrapLine(repeatedText("中", 45), pieces);
  if (old)
    setenv("LANG", saved.c_str(), 1);
  else
    unsetenv("LANG");
  EXPECT_EQ(pieces, (std::vector<Text>{repeatedText("中", 39), repeatedText("中", 6)}));
}

TEST(LineWrapper, GivesEachPieceItsPrefixAndReusesTheIterator) {
  LineWrapper wrapper;
  std::vector<Text> pieces;
  wrapper.wrap("  - ", "    ", "first second third", 14, pieces);
  wrapper.wrap("", "", "", 14, pieces);
  wrapper.wrap("> ", "> ", "one two", 14, pieces);
  EXPECT_EQ(pieces, (std::vector<Text>{"  - first", "    second", "    third", "", "> one two"}));
}

}  // namespace
}  // namespace kelvndr
