// The pieces of inline text: runs of blanks, U+00A0, and stretches of words
// one blank apart, the stretches read eight bytes at a time where they can.
#include "readers/email/html_words.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace kelvndr {
namespace {

// A piece with its text copied out, so that pieces from two readings can be compared by kind and
// content.
struct Piece {
  TextPieceKind kind;
  std::string text;
  bool operator==(const Piece&) const = default;
};

void PrintTo(const Piece& p, std::ostream* os) {
  *os << static_cast<int>(p.kind) << ":\"" << p.text << '"';
}

// Cuts the whole text into pieces, each starting where the last one ended, so the pieces joined
// again give the text.
std::vector<Piece> piecesOf(const std::string& text) {
  std::vector<Piece> pieces;
  for (std::size_t at = 0; at < text.size();) {
    const TextPiece piece = textPieceAt(text, at);
    pieces.push_back({piece.kind, text.substr(at, piece.length)});
    // Every piece must be at least one byte long, or this loop would not end.
    at += piece.length;
  }
  return pieces;
}

bool isBlank(char c) {
  // U+00A0 is not among these; it forms pieces of its own kind.
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isNoBreakSpaceAt(const std::string& s, std::size_t i) {
  // The length is tested first so that a lone 0xC2 at the end is not read past. U+00B0 begins with
  // the same byte, so the second byte decides.
  return i + 1 < s.size() && s[i] == '\xc2' && s[i + 1] == '\xa0';
}

// The same pieces found a byte at a time: a stretch goes on over a single
// ' ' only when a word's byte follows it.
std::vector<Piece> referencePieces(const std::string& s) {
  std::vector<Piece> pieces;
  for (std::size_t at = 0; at < s.size();) {
    std::size_t end = at;
    TextPieceKind kind = TextPieceKind::words;
    // The first byte settles the kind, and each branch then finds where that kind ends.
    if (isBlank(s[at])) {
      kind = TextPieceKind::blanks;
      while (end < s.size() && isBlank(s[end])) ++end;
    } else if (isNoBreakSpaceAt(s, at)) {
      kind = TextPieceKind::noBreakSpace;
      end = at + 2;
    } else {
      // The byte at `at` is already known to belong to a word. In "seven b  eight" the blank at 5
      // is followed by "b" and the stretch goes on; the one at 7 is followed by another blank, so
      // the piece is "seven b".
      for (end = at + 1; end < s.size(); ++end) {
        if (isNoBreakSpaceAt(s, end)) break;
        if (!isBlank(s[end])) continue;
        // A tab or line end never joins words, and neither does a blank at the end of the text or
        // before U+00A0.
        const bool single = s[end] == ' ' && end + 1 < s.size() && !isBlank(s[end + 1]) &&
                            !isNoBreakSpaceAt(s, end + 1);
        if (!single) break;
      }
    }
    pieces.push_back({kind, s.substr(at, end - at)});
    at = end;
  }
  return pieces;
}

using K = TextPieceKind;

TEST(HtmlWords, PiecesOfText) {
  EXPECT_EQ(piecesOf("Count me in for Saturday."),
            (std::vector<Piece>{{K::words, "Count me in for Saturday."}}));
  EXPECT_EQ(piecesOf("seven b  eight\tok \n"), (std::vector<Piece>{{K::words, "seven b"},
                                                                   {K::blanks, "  "},
                                                                   {K::words, "eight"},
                                                                   {K::blanks, "\t"},
                                                                   {K::words, "ok"},
                                                                   {K::blanks, " \n"}}));
  // The literal is split before "C" because a hex escape would take that letter as another digit.
  EXPECT_EQ(piecesOf("caf\xc3\xa9 \xc2\xa0\xc2\xa0x \xc2\xb0"
                     "C"),
            (std::vector<Piece>{{K::words, "caf\xc3\xa9"},
                                {K::blanks, " "},
                                {K::noBreakSpace, "\xc2\xa0"},
                                {K::noBreakSpace, "\xc2\xa0"},
                                {K::words,
                                 "x \xc2\xb0"
                                 "C"}}));
}

// Blanks, U+00A0 and other bytes at every place of the eight read at once.
TEST(HtmlWords, AgreeWithAReadingAByteAtATime) {
  // A mix of one and two byte entries, with 0xC2 followed both by the byte that makes U+00A0 and
  // by one that does not.
  const std::vector<std::string> bytes = {"a",        "b",        " ",        "  ", "\t",   "\n",
                                          "\xc2\xa0", "\xc2\xb0", "\xc3\xa9", "~",  "\x7f", "\x01"};
  std::mt19937 random(35);
  std::uniform_int_distribution<std::size_t> pick(0, bytes.size() - 1);
  std::uniform_int_distribution<int> length(1, 60);
  for (int round = 0; round < 5000; ++round) {
    std::string text;
    // Six of the twelve numbers give "wordy", so about half the entries are five-byte words. They
    // build stretches longer than eight bytes and shift what follows to different places within
    // the eight.
    for (int n = length(random); n > 0; --n)
      text += pick(random) < 6 ? "wordy" : bytes[pick(random)];
    // Stops at the first text on which the two readings differ, and prints it.
    ASSERT_EQ(piecesOf(text), referencePieces(text)) << text;
  }
}

}  // namespace
}  // namespace kelvndr
