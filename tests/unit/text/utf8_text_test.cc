// Which data is UTF-8, and the text operations of a UTF-8 file: columns,
// cutting by columns, upper-casing and centring.
#include "text/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

#include "raises.h"

namespace kelvndr {
namespace {

struct DataCase {
  const char* name;
  std::string data;
  Encoding encoding;
};

void PrintTo(const DataCase& c, std::ostream* os) {
  *os << c.name;
}

// Long enough for the look at many ASCII bytes at once to be taken.
const std::string ascii40(40, 'a');

const DataCase dataCases[] = {
    {"Empty", "", Encoding::cp437},
    {"AsciiOnly", "Date: 12-22-26\r\nFrom: Ann\r\n", Encoding::cp437},
    {"EAcute", "Jos\xc3\xa9", Encoding::utf8},
    {"C1ControlIsWellFormed", "\xc2\x85", Encoding::utf8},
    {"HighestTwoBytes", "\xdf\xbf", Encoding::utf8},
    {"FirstThreeBytes", "\xe0\xa0\x80", Encoding::utf8},
    {"LastBeforeSurrogates", "\xed\x9f\xbf", Encoding::utf8},
    {"AfterSurrogates", "\xee\x80\x80", Encoding::utf8},
    {"FirstFourBytes", "\xf0\x90\x80\x80", Encoding::utf8},
    {"Highest", "\xf4\x8f\xbf\xbf", Encoding::utf8},
    {"OverlongTwoBytes", "\xc1\xbf", Encoding::cp437},
    {"OverlongNul", "\xc0\x80", Encoding::cp437},
    {"OverlongThreeBytes", "\xe0\x9f\xbf", Encoding::cp437},
    {"OverlongFourBytes", "\xf0\x8f\xbf\xbf", Encoding::cp437},
    {"Surrogate", "\xed\xa0\x80", Encoding::cp437},
    {"AboveHighest", "\xf4\x90\x80\x80", Encoding::cp437},
    {"NoLeadByte", "\xf5\x80\x80\x80", Encoding::cp437},
    {"StrayContinuation", "a\x80", Encoding::cp437},
    {"CutShortAtTheEnd", "caf\xc3", Encoding::cp437},
    {"ThirdByteNoContinuation", "\xe2\x94q", Encoding::cp437},
    {"FourthByteNoContinuation", "\xf0\x9f\x98q", Encoding::cp437},
    {"TwoByteRun", "\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82, \xd0\xbc\xd0\xb8\xd1\x80",
     Encoding::utf8},  // привет, мир
    {"ContinuationAfterTwoBytes", "\xd0\xbf\x80", Encoding::cp437},
    {"FirstByteThenAscii", "\xd0q", Encoding::cp437},
    {"TwoFirstBytes", "\xd0\xd0\xbf", Encoding::cp437},
    {"CodePage437Box", "\xc9\xcd\xcd\xbb", Encoding::cp437},
    {"CodePage437EAcute", "caf\x82", Encoding::cp437},
    // Past the first blocks of plain ASCII, and between them.
    {"AccentAfterLongAscii", ascii40 + ascii40 + "\xc3\xa9", Encoding::utf8},
    {"MalformedAfterLongAscii", ascii40 + ascii40 + "\xc3\xa9" + ascii40 + "\xff" + ascii40,
     Encoding::cp437},
    {"MalformedLastOfABlock", std::string(31, 'a') + "\x82" + ascii40 + "\xc3\xa9",
     Encoding::cp437},
    {"MalformedFirstOfASecondBlock", std::string(32, 'a') + "\x82" + ascii40 + "\xc3\xa9",
     Encoding::cp437},
    {"MalformedInTheSecondHalfOf64", std::string(40, 'a') + "\x82" + std::string(100, 'a'),
     Encoding::cp437},
    {"AccentAfter64", std::string(64, 'a') + "\xc3\xa9" + std::string(100, 'a'), Encoding::utf8},
    {"MalformedInTheTail", "\xc3\xa9" + ascii40 + "abc\xa9", Encoding::cp437},
};

class EncodingOfData : public ::testing::TestWithParam<DataCase> {};

TEST_P(EncodingOfData, WellFormedWithAByteAbove127IsUtf8) {
  EXPECT_EQ(encodingOf(GetParam().data), GetParam().encoding);
  EXPECT_EQ(encodingOfByWords(GetParam().data), GetParam().encoding);
}

// The append hands the data over block by block: the answer is the same
// wherever the blocks are cut, in two pieces or one byte at a time.
TEST_P(EncodingOfData, PiecesCutAnywhereGiveTheSameAnswer) {
  const std::string& data = GetParam().data;
  for (std::size_t cut = 0; cut <= data.size(); ++cut) {
    EncodingCheck check;
    check.add(std::string_view(data).substr(0, cut));
    check.add(std::string_view(data).substr(cut));
    EXPECT_EQ(check.encoding(), GetParam().encoding) << "cut at " << cut;
  }
  EncodingCheck bytewise;
  for (const char c : data) bytewise.add(std::string_view(&c, 1));
  EXPECT_EQ(bytewise.encoding(), GetParam().encoding);
}

// ASCII around the data changes nothing: at every place in the blocks that
// are looked at many bytes at a time, and across the edge of two of them.
TEST_P(EncodingOfData, TheSameAtEveryPlaceAmongAsciiBytes) {
  for (std::size_t before = 0; before <= 70; ++before) {
    const std::string data = std::string(before, 'a') + GetParam().data + std::string(70, 'z');
    EXPECT_EQ(encodingOf(data), GetParam().encoding) << before << " before";
    EXPECT_EQ(encodingOfByWords(data), GetParam().encoding) << before << " before";
  }
}

INSTANTIATE_TEST_SUITE_P(Data, EncodingOfData, ::testing::ValuesIn(dataCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(EncodingCheck, SettledOnceMalformedWhateverFollows) {
  EncodingCheck check;
  check.add("caf\xc3\xa9");
  EXPECT_EQ(check.encoding(), Encoding::utf8);
  check.add("\xff");
  EXPECT_EQ(check.encoding(), Encoding::cp437);
  check.add("\xc3\xa9");
  EXPECT_EQ(check.encoding(), Encoding::cp437);
}

TEST(Columns, WideTwoCombiningNoneEveryOtherOne) {
  struct Case {
    char32_t c;
    int columns;
  };
  const Case cases[] = {
      {U'A', 1},          {U'\u00e9', 1}, {U'\u0436', 1},  // é, ж
      {U'\u4e2d', 2},                                      // 中, wide
      {U'\uff21', 2},                                      // Ａ, fullwidth
      {U'\U0001f600', 2},                                  // 😀
      {U'\u0301', 0},                                      // combining acute, Mn
      {U'\u20dd', 0},                                      // combining enclosing circle, Me
      {U'\u0007', 1},     {U'\u0085', 1},                  // controls, C0 and C1
      {U'\u00ad', 1},                                      // soft hyphen, Cf
  };
  for (const Case& c : cases) {
    EXPECT_EQ(characterColumns(c.c), c.columns) << std::hex << static_cast<unsigned>(c.c);
  }
  EXPECT_EQ(textColumns("cafe\xcc\x81 \xe4\xb8\xad"), 7);  // café with a combining accent, 中
}

TEST(LeftColumns, ACharacterThatWouldPassTheColumnsIsNotTakenNorAnythingAfter) {
  const std::string a28(28, 'a');
  const std::string wide = "\xe4\xb8\xad";  // 中
  EXPECT_EQ(leftColumns(a28 + wide + "b", 29), a28);
  EXPECT_EQ(leftColumns(std::string(27, 'a') + wide + "b", 29), std::string(27, 'a') + wide);
  // A combining mark after the 29th column takes none: it stays with its letter.
  EXPECT_EQ(leftColumns(std::string(29, 'e') + "\xcc\x81x", 29), std::string(29, 'e') + "\xcc\x81");
  EXPECT_EQ(leftColumns("\xc3\xa9t\xc3\xa9", 2), "\xc3\xa9t");
  EXPECT_EQ(leftColumns("short", 29), "short");
  EXPECT_EQ(leftColumns("", 29), "");
}

TEST(AfterCharacters, CountsCharactersNotBytes) {
  EXPECT_EQ(afterCharacters("From: Jos\xc3\xa9", 6), "Jos\xc3\xa9");
  EXPECT_EQ(afterCharacters("\xc3\x89t\xc3\xa9 : x", 6), "x");
  EXPECT_EQ(afterCharacters("\xe4\xb8\xad\xe4\xb8\xad", 6), "");
  EXPECT_EQ(afterCharacters("abc", 6), "");
}

TEST(UpperCaseUtf8, EachCharacterByItsOneCharacterMapping) {
  EXPECT_EQ(upperCaseUtf8("cr\xc3\xa8me br\xc3\xbbl\xc3\xa9"
                          "e"),
            "CR\xc3\x88ME BR\xc3\x9bL\xc3\x89"
            "E");
  EXPECT_EQ(upperCaseUtf8("stra\xc3\x9f"
                          "e"),
            "STRA\xe1\xba\x9e"
            "E");                                                    // ß -> ẞ
  EXPECT_EQ(upperCaseUtf8("\xd0\xb6\xce\xb1"), "\xd0\x96\xce\x91");  // жα -> ЖΑ
  EXPECT_EQ(upperCaseUtf8("\xe4\xb8\xad 1/2 \xcc\x81"), "\xe4\xb8\xad 1/2 \xcc\x81");  // none
}

TEST(CentreIn, Utf8CountsColumnsCodePage437Bytes) {
  const std::string eAcutes = "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9";  // 4 columns, 8 bytes
  EXPECT_EQ(centreIn(eAcutes, Encoding::utf8), std::string(38, ' ') + eAcutes);
  EXPECT_EQ(centreIn(eAcutes, Encoding::cp437), std::string(36, ' ') + eAcutes);
  const std::string wide = "\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad";  // 6 columns
  EXPECT_EQ(centreIn(wide, Encoding::utf8), std::string(37, ' ') + wide);
  // 81 columns get no blanks; more raise 5, as in code page 437.
  std::string wide41;
  for (int i = 0; i < 40; ++i) wide41 += "\xe4\xb8\xad";
  EXPECT_EQ(centreIn(wide41 + "a", Encoding::utf8), wide41 + "a");
  EXPECT_EQ(testing::errorRaisedBy([&] { centreIn(wide41 + "ab", Encoding::utf8); }), 5);
}

TEST(InEncoding, FixedTextsInUtf8AreTheirCharacters) {
  EXPECT_EQ(inEncoding("\xde\xb1\xdd Kelvander 1.0", Encoding::utf8),
            "\xe2\x96\x90\xe2\x96\x92\xe2\x96\x8c Kelvander 1.0");
  EXPECT_EQ(inEncoding("\xae\xaf", Encoding::utf8), "\xc2\xab\xc2\xbb");
  EXPECT_EQ(inEncoding("\xae\xaf", Encoding::cp437), "\xae\xaf");
}

}  // namespace
}  // namespace kelvndr
