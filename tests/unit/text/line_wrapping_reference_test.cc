// The wrapping held to a plain reference that asks ICU for every break
// opportunity of the text from its start, one after another, and cuts each
// piece at the last one within the room: whatever way LineWrapper asks ICU
// for the opportunities near the cut, its pieces must be these. Lines of a
// table, then many lines drawn at random from the kinds of text mail holds.
#include <gtest/gtest.h>
#include <unicode/ubrk.h>
#include <unicode/udata.h>
#include <unicode/utext.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "expected_texts.h"
#include "text/line_wrapping.h"
#include "text/utf8_text.h"

namespace kelvndr {
namespace {

using testing::repeatedText;

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// Every break opportunity after the start of the UTF-8 `text` (its end
// included), as byte offsets, read forward from the start by the root
// locale's line-break rules.
std::vector<std::size_t> opportunities(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  UDataMemory* rules = udata_open(U_ICUDATA_NAME "-brkitr", "brk", "line", &status);
  UBreakIterator* breaks = ubrk_openBinaryRules(static_cast<const uint8_t*>(udata_getMemory(rules)),
                                                INT32_MAX, nullptr, 0, &status);
  UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  ubrk_setUText(breaks, utext, &status);
  EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  std::vector<std::size_t> found;
  ubrk_first(breaks);
  for (int32_t at = ubrk_next(breaks); at != UBRK_DONE; at = ubrk_next(breaks))
    found.push_back(static_cast<std::size_t>(at));
  ubrk_close(breaks);
  utext_close(utext);
  udata_close(rules);
  return found;
}

// The pieces of `text` as LineWrapper::wrap is to cut them: the longest
// stretch from the piece's start within the room, the blanks after it, and
// the last opportunity after the piece's first non-blank up to there; with
// none, the first opportunity after them.
std::vector<Text> referenceWrap(std::string_view firstPrefix, std::string_view nextPrefix,
                                std::string_view text, int columns) {
  const std::vector<std::size_t> breaks = opportunities(text);
  std::vector<Text> out;
  std::string_view prefix = firstPrefix;
  const auto emit = [&](std::size_t from, std::size_t to) {
    std::string_view kept = text.substr(from, to - from);
    while (!kept.empty() && isBlank(kept.back())) kept.remove_suffix(1);
    out.push_back(Text(prefix) + Text(kept));
    prefix = nextPrefix;
  };
  for (std::size_t start = 0;;) {
    const int room = columns - textColumns(prefix);
    std::size_t end = start + leftColumns(text.substr(start), room).size();
    while (end < text.size() && isBlank(text[end])) ++end;
    if (end == text.size()) {
      emit(start, end);
      return out;
    }
    std::size_t firstText = start;
    while (firstText < end && isBlank(text[firstText])) ++firstText;
    const auto after = std::upper_bound(breaks.begin(), breaks.end(), end);
    std::size_t cut;
    if (after != breaks.begin() && *(after - 1) > firstText) {
      cut = *(after - 1);
    } else if (after != breaks.end()) {
      cut = *after;
    } else {
      emit(start, text.size());
      return out;
    }
    emit(start, cut);
    if (cut >= text.size()) return out;
    start = cut;
  }
}

// A line of an e-mail as LineWrapper::wrapLine is to give it.
std::vector<Text> referenceWrapLine(std::string_view line) {
  if (textColumns(line) <= wrappedColumns) return {Text(line)};
  const std::size_t runEnd = line.find_first_not_of("> ");
  if (runEnd == std::string_view::npos) return {Text(line)};
  std::string_view run = line.substr(0, runEnd);
  std::string_view rest = line.substr(runEnd);
  if (textColumns(run) > wrappedColumns / 2) {
    run = {};
    rest = line;
  }
  return referenceWrap(run, run, rest, wrappedColumns);
}

// Lines where the opportunity near the cut is hard to find from there: a
// cut at the very end of the room or of its blanks, a wide or four-byte
// character across the limit, marks, numbers and punctuation whose rules
// look back or ahead, runs of blanks after an opening bracket, a word that
// stands alone, many pieces, text longer than 64 KiB.
const std::string tableLines[] = {
    std::string(79, 'a') + " b",
    std::string(78, 'a') + "  b",
    std::string(79, 'a') + "      b",
    std::string(80, 'a'),
    "x " + std::string(78, 'a') + " b",
    repeatedText("ab ", 26) + "c-d",
    repeatedText("ab ", 26) + "-cd",
    repeatedText("ab-", 40),
    repeatedText("a/b", 40),
    repeatedText("中", 80),
    repeatedText("中。", 50),
    repeatedText("「中」", 30),
    std::string(78, 'a') + "中文",
    std::string(77, 'a') + " \U0001F600\U0001F600",
    std::string(78, 'a') + " \U0001D400\U0001D400 x",
    std::string(77, 'a') + " e\u0301\u0301\u0301 more",
    repeatedText("e\u0301", 200),
    " \u0301" + std::string(90, 'x'),
    "(" + std::string(200, ' ') + "x " + repeatedText("word ", 30),
    "\"" + std::string(100, ' ') + "\" " + repeatedText("word ", 30),
    repeatedText("1,000.00 ", 12) + "$(123.45)% 1-2/3",
    repeatedText("12345678-", 12),
    "see https://example.org/" + std::string(100, 'p') + "/index.html?q=1&r=2 now",
    repeatedText("word\t", 30),
    "\t\t\t" + repeatedText("tabbed word ", 10),
    repeatedText("ภาษาไทย ", 15),
    repeatedText("ภาษาไทย", 15) + " and then English words to follow it " + repeatedText("ก", 30),
    repeatedText("한국어 ", 30),
    repeatedText("a\u200Db ", 30),
    repeatedText("a\u00A0b ", 30),
    repeatedText("a\u200Bb", 60),
    "> > " + repeatedText("quoted text ", 12),
    ">>>> " + repeatedText("x", 100) + " y",
    repeatedText("> ", 30) + repeatedText("deep ", 20),
    "\xff\xfe " + repeatedText("words ", 20),
    repeatedText("\xe4\xb8 x ", 40),
    std::string(77, 'a') + " \xe4\xb8" + "b c",
    repeatedText("\u00e9 ", 35000),
    repeatedText("w ", 40000) + std::string(70000, 'q'),
};

class WrappedAsTheReference : public ::testing::TestWithParam<std::string> {};

TEST_P(WrappedAsTheReference, ByWrapLine) {
  LineWrapper wrapper;
  std::vector<Text> pieces;
  wrapper.wrapLine(GetParam(), pieces);
  EXPECT_EQ(pieces, referenceWrapLine(GetParam()));
}

TEST_P(WrappedAsTheReference, ByWrapWithPrefixes) {
  LineWrapper wrapper;
  for (const int columns : {0, 1, 9, 40, 79}) {
    std::vector<Text> pieces;
    wrapper.wrap("  - ", "    ", GetParam(), columns, pieces);
    EXPECT_EQ(pieces, referenceWrap("  - ", "    ", GetParam(), columns)) << columns;
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, WrappedAsTheReference, ::testing::ValuesIn(tableLines));

// A line of the kinds of text drawn at random: ASCII words, hyphens,
// slashes, punctuation and numbers, words too long for a piece, ideographs,
// Hangul, combining marks, wide and four-byte characters, Thai, runs of
// blanks and tabs, now and then a byte that begins no character; some lines
// begin with a run of '>'.
class LineMaker {
 public:
  explicit LineMaker(unsigned seed) : random_(seed) {}

  std::string line() {
    std::string out;
    if (chance(4)) out += repeatedText(pick({">", "> ", ">>", "> > "}), upTo(4));
    const int length = 40 + upTo(300);
    while (textColumns(out) < length) out += token();
    return out;
  }

 private:
  std::string token() {
    switch (upTo(16)) {
      case 0:
        return std::string(60 + upTo(60), pick({"x", "y"})[0]);
      case 1:
        return word() + "-" + word();
      case 2:
        return word() + "/" + word() + "/";
      case 3:
        return pick({"(",      ")",      "\"",     "'",      "[",      "]",      ",",
                     ".",      ";",      "!",      "?",      "%",      "$",      "--",
                     "\u2014", "\u00BB", "\u00AB", "\u201C", "\u201D", "\u3001", "\u3002"});
      case 4:
        return std::to_string(upTo(100000)) + pick({"", ".5", ",000", "%", "-"});
      case 5:
        return repeatedText(pick({"中", "文", "字", "。", "「", "」"}), 1 + upTo(30));
      case 6:
        return repeatedText(pick({"한", "국", "어"}), 1 + upTo(20));
      case 7:
        return word() + repeatedText("\u0301", 1 + upTo(3));
      case 8:
        return repeatedText(pick({"\U0001F600", "\U0001D400", "\uFF21"}), 1 + upTo(10));
      case 9:
        return repeatedText(pick({"ภาษาไทย", "ก", "ไ"}), 1 + upTo(10));
      case 10:
        return std::string(1 + upTo(5), ' ');
      case 11:
        return std::string(1 + upTo(3), '\t');
      case 12:
        return chance(3) ? pick({"\xff", "\xe4\xb8", "\xc3", "\x80"}) : " ";
      case 13:
        return pick({"\u200D", "\u200B", "\u00A0", "\u2060", "\u00AD"});
      default:
        return word() + " ";
    }
  }

  std::string word() {
    std::string w;
    const int letters = 1 + upTo(10);
    for (int i = 0; i < letters; ++i) w += static_cast<char>('a' + upTo(26));
    return w;
  }

  int upTo(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }
  bool chance(int oneIn) { return upTo(oneIn) == 0; }
  const char* pick(std::initializer_list<const char*> choices) {
    return choices.begin()[upTo(static_cast<int>(choices.size()))];
  }

  std::mt19937 random_;
};

TEST(WrappedAsTheReferenceAtRandom, ByWrapLine) {
  LineMaker maker(20270104);
  LineWrapper wrapper;
  for (int n = 0; n < 4000; ++n) {
    const std::string line = maker.line();
    std::vector<Text> pieces;
    wrapper.wrapLine(line, pieces);
    ASSERT_EQ(pieces, referenceWrapLine(line)) << "line " << n << ": " << line;
  }
}

TEST(WrappedAsTheReferenceAtRandom, ByWrapWithPrefixes) {
  LineMaker maker(4711);
  LineWrapper wrapper;
  for (int n = 0; n < 2000; ++n) {
    const std::string text = maker.line();
    const int columns = 10 + n % 70;
    std::vector<Text> pieces;
    wrapper.wrap("* ", "  ", text, columns, pieces);
    ASSERT_EQ(pieces, referenceWrap("* ", "  ", text, columns))
        << "text " << n << " in " << columns << " columns: " << text;
  }
}

}  // namespace
}  // namespace kelvndr
