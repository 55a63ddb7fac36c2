// Texts in other character sets turned into UTF-8.
#include "text/charsets.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvndr {
namespace {

struct CharsetCase {
  const char* name;
  const char* charset;
  std::string bytes;
  std::string utf8;
};

// GoogleTest calls this to describe a failing case, which then shows its name instead of raw
// bytes.
void PrintTo(const CharsetCase& c, std::ostream* os) {
  *os << c.name;
}

// U+FFFD, the replacement character. It stands before the table because globals in one file are
// initialised in order and the table's rows copy it.
const std::string fffd = "\xef\xbf\xbd";

// Bad input is replaced, not refused: in ShiftJisBadTrail the lead byte becomes one U+FFFD and the
// space after it survives. Literals are split after an escape such as \xa3 because a following 5
// would be read as another hex digit.
const CharsetCase charsetCases[] = {
    {"Latin1", "ISO-8859-1",
     "Margr\xe9t \xa3"
     "5",
     "Margr\xc3\xa9t \xc2\xa3"
     "5"},
    {"Latin1InLowerCase", "iso-8859-1", "caf\xe9", "caf\xc3\xa9"},
    {"Windows1252Quotes", "windows-1252", "\x93hi\x94 \x80",
     "\xe2\x80\x9chi\xe2\x80\x9d \xe2\x82\xac"},
    // The bytes windows-1252 leaves undefined are C1 controls, as Windows has them.
    {"Windows1252Undefined", "windows-1252", "a\x81z", "a\xc2\x81z"},
    {"ShiftJisCutShort", "Shift_JIS", "a\x82", "a" + fffd},
    {"ShiftJisBadTrail", "Shift_JIS", "\x82\x20z", fffd + " z"},
    {"Koi8r", "koi8-r", "\xf0\xd2\xc9\xd7\xc5\xd4",
     "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82"},
    {"Iso2022jp", "iso-2022-jp", "\x1b$B$3$s$K$A$O\x1b(B!",
     "\xe3\x81\x93\xe3\x82\x93\xe3\x81\xab\xe3\x81\xa1\xe3\x81\xaf!"},
    {"AsciiHighBytes", "us-ascii", "a\xe9z", "a" + fffd + "z"},
    {"Utf8Bad", "utf-8", "a\xff\xc3z", "a" + fffd + fffd + "z"},
    {"Utf8Good", "UTF-8", "Margr\xc3\xa9t", "Margr\xc3\xa9t"},
    {"NulKept", "ISO-8859-1", std::string("a\0b", 3), std::string("a\0b", 3)},
    {"Empty", "koi8-r", "", ""},
};

// Inside kelvndr, a nested namespace called testing would be found before GoogleTest's, so the
// unqualified name works only while none is declared here.
class Charsets : public testing::TestWithParam<CharsetCase> {};

TEST_P(Charsets, ConvertToUtf8) {
  const CharsetCase& c = GetParam();
  EXPECT_EQ(utf8FromCharset(c.bytes, c.charset), std::optional<std::string>(c.utf8));
}

// The names become parts of test names, so they must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, Charsets, testing::ValuesIn(charsetCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Charsets, AnUnknownSetIsNone) {
  // No value means the set is unknown, unlike the Empty case above, where a known set gives an
  // empty text.
  EXPECT_EQ(utf8FromCharset("abc", "x-no-such-set"), std::nullopt);
  EXPECT_EQ(utf8FromCharset("abc", ""), std::nullopt);
  EXPECT_EQ(utf8FromCharset("abc", nullptr), std::nullopt);
}

TEST(Charsets, ALongTextGrowsPastTheFirstGuess) {
  // Each of these bytes gives three UTF-8 bytes, as many as the first guess.
  const std::string bytes(100'000, '\x80');
  std::string expected;
  for (int i = 0; i < 100'000; ++i) expected += "\xe2\x82\xac";
  // The result is 300,000 bytes long, three for each euro sign.
  EXPECT_EQ(utf8FromCharset(bytes, "windows-1252"), std::optional<std::string>(expected));
}

TEST(Charsets, WellFormedUtf8) {
  EXPECT_TRUE(isWellFormedUtf8(""));
  EXPECT_TRUE(isWellFormedUtf8("plain"));
  EXPECT_TRUE(isWellFormedUtf8("Margr\xc3\xa9t"));
  // E9 opens a three-byte character, but a plain t follows.
  EXPECT_FALSE(isWellFormedUtf8("Margr\xe9t"));
  EXPECT_FALSE(isWellFormedUtf8("cut \xc3"));
  // These bytes would encode U+D800, a surrogate, which UTF-8 does not allow.
  EXPECT_FALSE(isWellFormedUtf8("\xed\xa0\x80"));
}

TEST(Charsets, MendedUtf8) {
  EXPECT_EQ(utf8Mended("Margr\xc3\xa9t"), "Margr\xc3\xa9t");
  EXPECT_EQ(utf8Mended("a\xe9"
                       "b\xc3"),
            "a" + fffd + "b" + fffd);
  // Both bytes belong to one cut-off character, so they give one replacement, not two.
  EXPECT_EQ(utf8Mended("\xe2\x82"), fffd);
}

}  // namespace
}  // namespace kelvndr
