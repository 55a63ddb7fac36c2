/*
 * Pins the text operations: 1-based cuts, runs of one character, centring on an 80-column line and
 * joining up to a length limit. Results are compared by value, and failures through errorRaisedBy,
 * which gives the number of the error that the callable raised. Texts carry their own length, so
 * NUL and bytes above 127 count as content.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include "raises.h"

namespace kelvndr {
namespace {

using testing::errorRaisedBy;

TEST(MidPart, TakesAtMostCountCharactersFromStart) {
  struct Case {
    const char* text;
    int start, count;
    const char* expected;
  };
  // A count past the end is cut short: start 3 with count 29 in ABC gives C. A start past the end
  // gives an empty text, while start 0 raises 5.
  const Case cases[] = {
      {"ABC", 4, 1, ""},    {"ABC", 3, 29, "C"},           {"ABC", 2, 0, ""},
      {"ABC", 1, 3, "ABC"}, {"ABCDEFGHIJ", 7, 29, "GHIJ"}, {"ABCDEF", 7, 29, ""},
      {"", 1, 5, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(midPart(c.text, c.start, c.count), c.expected) << c.text << " " << c.start;
  }
  const Text line40(40, 'x');
  // From position 7 of 40 characters 34 remain, so here the count is the limit.
  EXPECT_EQ(midPart(line40, 7, 29).size(), 29u);
}

TEST(TextOperations, ArgumentsOutOfRangeRaiseFive) {
  EXPECT_EQ(errorRaisedBy([] { midPart("ABC", 0, 1); }), 5);
  EXPECT_EQ(errorRaisedBy([] { midPart("ABC", 1, -1); }), 5);
  EXPECT_EQ(errorRaisedBy([] { leftPart("AB", -1); }), 5);
  EXPECT_EQ(errorRaisedBy([] { blanks(-1); }), 5);
  EXPECT_EQ(errorRaisedBy([] { repeatChar(-1, 65); }), 5);
  EXPECT_EQ(errorRaisedBy([] { repeatChar(1, 256); }), 5);
  EXPECT_EQ(errorRaisedBy([] { charText(-1); }), 5);
  EXPECT_EQ(errorRaisedBy([] { charText(256); }), 5);
  EXPECT_EQ(errorRaisedBy([] { centre(Text(82, 'x')); }), 5);
  EXPECT_EQ(errorRaisedBy([] { blanks(maxTextLength + 1); }), 5);
}

TEST(LeftPart, CutsOrKeepsWhole) {
  EXPECT_EQ(leftPart("AB", 0), "");
  EXPECT_EQ(leftPart("AB", 5), "AB");
  EXPECT_EQ(leftPart("REPLY.MSG +JOHN", 9), "REPLY.MSG");
}

TEST(TrimTrailingBlanks, RemovesOnlyBlanksAtTheEnd) {
  EXPECT_EQ(trimTrailingBlanks("    "), "");
  EXPECT_EQ(trimTrailingBlanks("  A  "), "  A");
  EXPECT_EQ(trimTrailingBlanks("A\t"), "A\t");
  // The explicit length keeps the NUL in the text; a plain literal would end before it.
  EXPECT_EQ(trimTrailingBlanks(Text("A\0 ", 3)), Text("A\0", 2));
}

TEST(UpperCase, ChangesOnlyAtoZ) {
  EXPECT_EQ(upperCase("re: lunch plan"), "RE: LUNCH PLAN");
  // The backquote and the brace are the direct neighbours of a and z, so they catch a range that
  // is off by one.
  EXPECT_EQ(upperCase("\x82\xa4{}`~"), "\x82\xa4{}`~");
}

TEST(Runs, BlanksAndRepeatedCharacters) {
  EXPECT_EQ(blanks(0), "");
  EXPECT_EQ(blanks(3), "   ");
  EXPECT_EQ(repeatChar(38, 205), Text(38, '\xcd'));
  EXPECT_EQ(repeatChar(0, 205), "");
}

TEST(Half, TruncatesTowardZero) {
  // An arithmetic shift would turn -1 into -1 and -3 into -2.
  const int cases[][2] = {{27, 13}, {8, 4}, {7, 3}, {-1, 0}, {-3, -1}, {-8, -4}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(half(c[0]), c[1]) << c[0];
}

TEST(Centre, PutsHalfTheRestInFront) {
  // The padding is half of 80 minus the length: 53 leaves 27, hence 13. Length 81 leaves -1, which
  // halves to 0; 82 leaves -2, which halves to -1, and that length raises 5.
  const int cases[][2] = {{72, 4}, {53, 13}, {41, 19}, {37, 21}, {0, 40}, {80, 0}, {81, 0}};
  for (const auto& c : cases) {
    const Text t(static_cast<std::size_t>(c[0]), 'x');
    EXPECT_EQ(centre(t), blanks(c[1]) + t) << c[0];
  }
}

TEST(JoinText, LimitIs32767) {
  // 32000 and 767 make exactly 32767; one character more on either side raises 5.
  EXPECT_EQ(joinText(Text(32000, 'a'), Text(767, 'b')).size(), 32767u);
  EXPECT_EQ(errorRaisedBy([] { joinText(Text(32001, 'a'), Text(767, 'b')); }), 5);
  EXPECT_EQ(errorRaisedBy([] { joinText(Text(32000, 'a'), Text(768, 'b')); }), 5);
  EXPECT_EQ(joinText("AB", "CD"), "ABCD");
}

TEST(TextEquals, ComparesBytesAndLength) {
  EXPECT_FALSE(textEquals("abc", "ABC"));
  EXPECT_FALSE(textEquals("A", "A "));
  EXPECT_TRUE(textEquals("", ""));
  EXPECT_TRUE(textEquals(Text("a\0b", 3), Text("a\0b", 3)));
}

TEST(CharText, AnyByte) {
  EXPECT_EQ(charText(0), Text(1, '\0'));
  EXPECT_EQ(charText(174), "\xae");
}

}  // namespace
}  // namespace kelvndr
