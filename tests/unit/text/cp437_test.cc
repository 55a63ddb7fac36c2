// The UTF-8 characters a terminal may be given as typed: the boundaries of
// well-formed UTF-8, and the control codes kept from the terminal.
#include "text/cp437.h"

#include <gtest/gtest.h>

#include <string>

#include "text/utf8_decoder.h"

namespace kelvndr {
namespace {

struct LengthCase {
  const char* name;
  std::string bytes;
  std::size_t length;
};

void PrintTo(const LengthCase& c, std::ostream* os) {
  *os << c.name;
}

class Utf8Length : public ::testing::TestWithParam<LengthCase> {};

TEST_P(Utf8Length, CountsOnlyWellFormedCharactersAboveAscii) {
  const LengthCase& c = GetParam();
  EXPECT_EQ(
      utf8CharacterLength(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()),
      c.length);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Utf8Length,
    ::testing::Values(
        LengthCase{"Ascii", "a", 0}, LengthCase{"EAcute", "\xc3\xa9", 2},
        LengthCase{"LastC1Control", "\xc2\x9f", 0}, LengthCase{"NoBreakSpace", "\xc2\xa0", 2},
        LengthCase{"OverlongTwoBytes", "\xc1\xbf", 0},
        LengthCase{"OverlongThreeBytes", "\xe0\x9f\xbf", 0},
        LengthCase{"FirstOfThreeBytes", "\xe0\xa0\x80", 3}, LengthCase{"House", "\xe2\x8c\x82", 3},
        LengthCase{"Surrogate", "\xed\xa0\x80", 0},
        LengthCase{"LastBeforeSurrogates", "\xed\x9f\xbf", 3},
        LengthCase{"OverlongFourBytes", "\xf0\x8f\xbf\xbf", 0},
        LengthCase{"Emoji", "\xf0\x9f\x98\x80", 4}, LengthCase{"Highest", "\xf4\x8f\xbf\xbf", 4},
        LengthCase{"AboveHighest", "\xf4\x90\x80\x80", 0}, LengthCase{"CutOff", "\xe2\x94", 0},
        LengthCase{"ThirdByteAscii", "\xe2\x94q", 0}, LengthCase{"StrayContinuation", "\xa9", 0}),
    [](const auto& test) { return std::string(test.param.name); });

struct CodePointCase {
  const char* name;
  std::string bytes;
  char32_t codePoint;
  std::size_t length;
};

void PrintTo(const CodePointCase& c, std::ostream* os) {
  *os << c.name;
}

class Utf8Decoding : public ::testing::TestWithParam<CodePointCase> {};

// The decoder that every reader of UTF-8 calls: a C1 control code is a
// character to it, and only not one to show.
TEST_P(Utf8Decoding, GivesTheCodePointOfAWellFormedCharacter) {
  const CodePointCase& c = GetParam();
  const Utf8Character d =
      decodeUtf8(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size());
  EXPECT_EQ(d.length, c.length);
  if (c.length > 0) {
    EXPECT_EQ(d.codePoint, c.codePoint);
  }
}

INSTANTIATE_TEST_SUITE_P(Bytes, Utf8Decoding,
                         ::testing::Values(CodePointCase{"Ascii", "a", 0x61, 1},
                                           CodePointCase{"EAcute", "\xc3\xa9", 0xE9, 2},
                                           CodePointCase{"C1Control", "\xc2\x85", 0x85, 2},
                                           CodePointCase{"BoxCorner", "\xe2\x95\x94", 0x2554, 3},
                                           CodePointCase{"Emoji", "\xf0\x9f\x98\x80", 0x1F600, 4},
                                           CodePointCase{"OverlongThreeBytes", "\xe0\x83\xa9", 0,
                                                         0},
                                           CodePointCase{"Surrogate", "\xed\xa0\x80", 0, 0},
                                           CodePointCase{"CutOff", "\xe2\x95", 0, 0}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ShownUtf8Decoding, AC1ControlIsNoCharacterToShow) {
  const unsigned char c1[] = {0xC2, 0x85};
  EXPECT_EQ(decodeShownUtf8(c1, sizeof c1).length, 0u);
}

}  // namespace
}  // namespace kelvndr

namespace kelvndr {
namespace {

TEST(Cp437FromUtf8, EachCharacterBecomesItsByteOrAQuestionMarkOtherBytesStay) {
  struct Case {
    std::string utf8;
    std::string cp437;
  };
  const Case cases[] = {
      {"John Smith", "John Smith"},
      {"Jos\xc3\xa9", "Jos\x82"},            // é is 130
      {"\xc3\x91o\xc3\xb1o", "\xa5o\xa4o"},  // Ñ 165, ñ 164
      {"\xe2\x82\xac", "?"},                 // the euro sign: not in code page 437
      {"\xe2\x98\xba", "\x01"},              // the smiling face of byte 1
      {"\xe2\x95\x90", "\xcd"},              // a double line of the box
      // A byte that begins no character is already code page 437: it stays.
      {"\xff"
       "A",
       "\xff"
       "A"},                      // no UTF-8 at all
      {"A\xc3", "A\xc3"},         // cut short
      {"\x82", "\x82"},           // é typed in code page 437
      {"\xc2\x85", "\xc2\x85"},   // a C1 control code
      {"\xf0\x9f\x98\x80", "?"},  // beyond the basic plane
  };
  for (const Case& c : cases) EXPECT_EQ(cp437FromUtf8(c.utf8), c.cp437) << c.utf8;
}

TEST(Utf8FromCp437, EachByteAbove127AsItsCharacter) {
  EXPECT_EQ(utf8FromCp437("Jos\x82"), "Jos\xc3\xa9");
  EXPECT_EQ(utf8FromCp437("\xc9\xcd\xbb"), "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97");  // ╔═╗
  EXPECT_EQ(utf8FromCp437("\xff\x80"), "\xc2\xa0\xc3\x87");  // no-break space, Ç
  // ASCII stays, controls and DEL too: only the terminal shows their glyphs.
  EXPECT_EQ(utf8FromCp437(std::string("\x01\x7f\0a", 4)), std::string("\x01\x7f\0a", 4));
}

TEST(Utf8FromTypedUtf8, CharactersStayOtherBytesAreTheirCodePage437Characters) {
  struct Case {
    std::string typed;
    std::string utf8;
  };
  const Case cases[] = {
      {"JOS\xc3\xa9", "JOS\xc3\xa9"},
      {"\xe2\x82\xac \xf0\x9f\x98\x80", "\xe2\x82\xac \xf0\x9f\x98\x80"},  // €, 😀
      {"JOS\x82", "JOS\xc3\xa9"},                                          // byte 130 is é
      {"\xc2\x85", "\xe2\x94\xac\xc3\xa0"},                                // C1: ┬ and à
      {"A\xc3", "A\xe2\x94\x9c"},                                          // cut short: ├
      {"\xed\xa0\x80", "\xcf\x86\xc3\xa1\xc3\x87"},                        // a surrogate: φáÇ
  };
  for (const Case& c : cases) EXPECT_EQ(utf8FromTypedUtf8(c.typed), c.utf8) << c.typed;
}

}  // namespace
}  // namespace kelvndr
