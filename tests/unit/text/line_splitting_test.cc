#include "text/line_splitting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvndr {
namespace {

// The rules that data fed whole follows.
LineEnds lineEndsOf(std::string_view data) {
  DataSurvey survey;
  survey.feed(data);
  return survey.lineEnds();
}

struct CounterCase {
  const char* what;
  std::vector<std::string> blocks;  // fed in this order
  LineEnds ends;
};

TEST(DataSurvey, MoreLoneLineFeedsThanCarriageReturnsMakeAnLfFile) {
  const CounterCase cases[] = {
      {"nothing fed", {}, LineEnds::crLf},
      {"an empty block", {""}, LineEnds::crLf},
      {"no line end at all", {"text"}, LineEnds::crLf},
      {"one LF", {"A\n"}, LineEnds::lf},
      {"CR LF lines", {"A\r\nB\r\n"}, LineEnds::crLf},
      {"as many CRs as lone LFs", {"A\rB\n"}, LineEnds::crLf},
      {"one lone LF more than CRs", {"A\nB\rC\n"}, LineEnds::lf},
      {"a CR before an LF makes it no lone LF", {"A\r\nB\nC\r\n"}, LineEnds::crLf},
      {"CR LF lines among more LF lines", {"A\r\nB\nC\nD\n"}, LineEnds::lf},
      {"lone CRs outnumber the LFs", {"A\rB\rC\n"}, LineEnds::crLf},
      {"an LF before a CR is lone", {"A\n\rB\n"}, LineEnds::lf},
      {"CR LF split between blocks", {"A\r", "\nB\n"}, LineEnds::crLf},
      {"a CR ending a block, no LF after it", {"A\r", "B\nC\n"}, LineEnds::lf},
      {"an empty block between a CR and its LF", {"A\r", "", "\nB\n"}, LineEnds::crLf},
      {"a block of one CR, then one LF", {"\r", "\n", "\n"}, LineEnds::crLf},
      {"LFs in many blocks", {"A\n", "B\n", "C\r\n"}, LineEnds::lf},
  };
  for (const CounterCase& c : cases) {
    SCOPED_TRACE(c.what);
    DataSurvey survey;
    std::string whole;
    for (const std::string& block : c.blocks) {
      survey.feed(block);
      whole += block;
    }
    EXPECT_EQ(survey.lineEnds(), c.ends);
    EXPECT_EQ(lineEndsOf(whole), c.ends);
  }
}

// `length` bytes drawn from `alphabet`, the same for the same `seed`: an
// alphabet full of line ends and NULs makes many of them.
std::string randomData(std::uint32_t& seed, std::size_t length, const std::string& alphabet) {
  std::string data;
  for (std::size_t i = 0; i < length; ++i) {
    seed = seed * 1103515245u + 12345u;
    data += alphabet[(seed >> 16) % alphabet.size()];
  }
  return data;
}

// The counts are kept in byte-wide sums over short runs: runs full of line
// ends, of every length, must add up exactly.
TEST(DataSurvey, CountsLongRunsOfLineEndsExactly) {
  for (const std::size_t n : {1u, 239u, 240u, 241u, 255u, 256u, 257u, 1000u, 70000u}) {
    SCOPED_TRACE(n);
    const std::string lineFeeds(n, '\n');
    const std::string returns(n, '\r');
    EXPECT_EQ(lineEndsOf(lineFeeds + returns), LineEnds::crLf);  // n CRs, n lone LFs
    EXPECT_EQ(lineEndsOf(lineFeeds + "\n" + returns), LineEnds::lf);
    std::string crLf;
    for (std::size_t i = 0; i < n; ++i) crLf += "\r\n";
    EXPECT_EQ(lineEndsOf(crLf + lineFeeds), LineEnds::crLf);  // n CRs, n lone LFs
    EXPECT_EQ(lineEndsOf(crLf + lineFeeds + "\n"), LineEnds::lf);
  }
}

// The rule counted byte by byte, the plain way.
LineEnds countedOneByOne(const std::string& data) {
  std::size_t returns = 0;
  std::size_t loneLineFeeds = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (data[i] == '\r') ++returns;
    if (data[i] == '\n' && (i == 0 || data[i - 1] != '\r')) ++loneLineFeeds;
  }
  return loneLineFeeds > returns ? LineEnds::lf : LineEnds::crLf;
}

TEST(DataSurvey, BlocksCutAnywhereGiveTheAnswerOfTheWholeData) {
  std::uint32_t seed = 2026;
  for (int round = 0; round < 200; ++round) {
    const std::string data = randomData(seed, 1 + round * 7 % 600, "\r\na\n\r\n\n");
    for (std::size_t cut = 0; cut <= data.size(); cut += 1 + data.size() / 9) {
      DataSurvey survey;
      for (std::size_t at = 0; at < data.size(); at += cut + 1) {
        survey.feed(std::string_view(data).substr(at, cut + 1));
      }
      ASSERT_EQ(survey.lineEnds(), countedOneByOne(data)) << "cut " << cut << " of " << data.size();
    }
  }
}

// Data of every length around the cursor's 64-byte windows and the
// survey's 16-byte steps.
TEST(DataSurvey, TellsOfNulsBytesAbove127AndByte26WhereverTheyStand) {
  std::uint32_t seed = 77;
  for (std::size_t length = 1; length <= 300; ++length) {
    const std::string plain = randomData(seed, length, "ab\r\n");
    for (std::size_t at : {std::size_t{0}, length / 2, length - 1}) {
      for (const char odd : {'\0', '\x80', '\xff', '\x1a'}) {
        std::string data = plain;
        data[at] = odd;
        SCOPED_TRACE(testing::Message()
                     << "length " << length << ", byte " << int(odd) << " at " << at);
        for (std::size_t cut : {std::size_t{1}, std::size_t{17}, length}) {
          DataSurvey survey;
          for (std::size_t from = 0; from < length; from += cut)
            survey.feed(std::string_view(data).substr(from, cut));
          ASSERT_EQ(survey.sawNul(), odd == '\0');
          ASSERT_EQ(survey.sawByteAbove127(), (odd & 0x80) != 0);
          ASSERT_EQ(survey.sawEndOfFileByte(), odd == '\x1a');
        }
      }
    }
    DataSurvey survey;
    survey.feed(plain);
    ASSERT_FALSE(survey.sawNul());
    ASSERT_FALSE(survey.sawByteAbove127());
    ASSERT_FALSE(survey.sawEndOfFileByte());
  }
}

// The line that starts at `from`, by the rules as they are stated, one
// search at a time.
LineSpan nextLine(std::string_view data, std::size_t from, LineEnds ends, bool dataHoldsNul) {
  const auto find = [&](std::size_t at, std::size_t to, char c) {
    const std::size_t found = data.substr(0, to).find(c, at);
    return found == std::string_view::npos ? to : found;
  };
  std::size_t end = data.size();
  std::size_t next = data.size();
  if (ends == LineEnds::lf) {
    const std::size_t lf = find(from, data.size(), '\n');
    if (lf < data.size()) {
      // A CR right before the LF belongs to the line end; any other CR is a
      // character of the line.
      end = lf > from && data[lf - 1] == '\r' ? lf - 1 : lf;
      next = lf + 1;
    }
  } else {
    // A CR or an LF ends the line; the other of the two right after it
    // belongs to the line end.
    const std::size_t cr = find(from, data.size(), '\r');
    const std::size_t lf = find(from, data.size(), '\n');
    const std::size_t first = std::min(cr, lf);
    if (first < data.size()) {
      end = first;
      const char other = first == cr ? '\n' : '\r';
      next = first + 1 < data.size() && data[first + 1] == other ? first + 2 : first + 1;
    }
  }
  const bool hasNul = dataHoldsNul && find(from, end, '\0') < end;
  return {from, end, next, hasNul};
}

// The cursor must give, line after line, exactly what the rules give.
TEST(LineCursor, GivesTheLinesNextLineGives) {
  std::uint32_t seed = 4242;
  for (const LineEnds ends : {LineEnds::lf, LineEnds::crLf}) {
    for (const bool holdsNul : {false, true}) {
      const std::string alphabet = holdsNul ? "aa\r\n\0" : "aaaa\r\n";
      for (std::size_t length = 0; length <= 400; ++length) {
        const std::string data = randomData(seed, length, alphabet);
        SCOPED_TRACE(testing::Message() << (ends == LineEnds::lf ? "LF" : "CR LF") << ", length "
                                        << length << ", data " << testing::PrintToString(data));
        LineCursor cursor(data, ends, holdsNul);
        std::size_t from = 0;
        while (from < data.size()) {
          ASSERT_FALSE(cursor.atEnd());
          const LineSpan expected = nextLine(data, from, ends, holdsNul);
          const LineSpan got = cursor.next();
          ASSERT_EQ(got.begin, expected.begin);
          ASSERT_EQ(got.end, expected.end);
          ASSERT_EQ(got.next, expected.next);
          ASSERT_EQ(got.hasNul, expected.hasNul);
          from = expected.next;
        }
        ASSERT_TRUE(cursor.atEnd());
      }
    }
  }
}

// Long lines, line ends on the last byte of a window and on the first of
// the next, and a last line without a line end.
TEST(LineCursor, FindsLineEndsAtEveryPlaceOfItsWindows) {
  for (const LineEnds ends : {LineEnds::lf, LineEnds::crLf}) {
    const std::string end = ends == LineEnds::lf ? "\n" : "\r\n";
    for (const std::size_t first : {0u, 1u, 62u, 63u, 64u, 65u, 127u, 128u, 200u}) {
      const std::string data = std::string(first, 'x') + end + std::string(130, 'y') + end + "z";
      LineCursor cursor(data, ends, false);
      const LineSpan one = cursor.next();
      const LineSpan two = cursor.next();
      const LineSpan three = cursor.next();
      EXPECT_EQ(one.end, first);
      EXPECT_EQ(two.begin, first + end.size());
      EXPECT_EQ(two.end - two.begin, 130u);
      EXPECT_EQ(three.begin, data.size() - 1);
      EXPECT_EQ(three.end, data.size());
      EXPECT_TRUE(cursor.atEnd());
    }
  }
}

// The tally must say what a survey and the cursor say, whatever the data:
// random data of every length up to past a run of its byte-wide sums, and
// long runs of line ends, whose sums must not wrap.
void expectTallyAsSurveyAndCursor(const std::string& data) {
  const LineEnds ends = lineEndsOf(data);
  std::size_t lines = 0;
  for (LineCursor cursor(data, ends, false); !cursor.atEnd(); cursor.next()) ++lines;
  const LineTally tally = tallyLines(data);
  ASSERT_EQ(tally.ends, ends) << testing::PrintToString(data);
  ASSERT_EQ(tally.lines, lines) << testing::PrintToString(data);
}

TEST(LineTally, GivesTheLineEndsAndTheLinesOfSurveyAndCursor) {
  std::uint32_t seed = 36;
  const std::string alphabets[] = {"aaaa\r\n", "a\n\n\r", "\r\na\n\r\n\n", std::string("\0a\n", 3)};
  for (const std::string& alphabet : alphabets) {
    for (std::size_t length = 0; length <= 2100; length += 1 + length / 40)
      expectTallyAsSurveyAndCursor(randomData(seed, length, alphabet));
  }
  for (const std::size_t n : {1u, 63u, 64u, 2015u, 2016u, 2017u, 70000u}) {
    SCOPED_TRACE(n);
    expectTallyAsSurveyAndCursor(std::string(n, '\n'));
    expectTallyAsSurveyAndCursor(std::string(n, '\n') + "x");
    expectTallyAsSurveyAndCursor(std::string(n, '\r') + std::string(n + 1, '\n'));
    std::string crLf;
    for (std::size_t i = 0; i < n; ++i) crLf += "\r\n";
    expectTallyAsSurveyAndCursor(crLf + std::string(n, '\n'));
    expectTallyAsSurveyAndCursor(crLf + std::string(n + 1, '\n'));
  }
}

TEST(CountOf, CountsEveryByteOfTheDataThatIsTheOne) {
  std::uint32_t seed = 7;
  for (std::size_t length = 0; length <= 5000; length += 1 + length / 30) {
    const std::string data = randomData(seed, length, "ab\ncd\n\n");
    ASSERT_EQ(countOf(data, '\n'),
              static_cast<std::size_t>(std::count(data.begin(), data.end(), '\n')));
  }
  for (const std::size_t n : {15u, 16u, 4079u, 4080u, 4081u, 100000u})
    EXPECT_EQ(countOf(std::string(n, '\n') + "x", '\n'), n);
}

}  // namespace
}  // namespace kelvndr
