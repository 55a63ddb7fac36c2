#include "readers/email/html_words.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace kelvndr {
namespace {

// How each byte is taken: in a word, a blank, or 0xC2, which begins U+00A0
// or another character of a word. A table, as text is most of the bytes a
// renderer reads.
enum TextByte : std::uint8_t { wordByte, blankByte, maybeNoBreakSpace };
constexpr std::array<TextByte, 256> textBytes = [] {
  std::array<TextByte, 256> kinds{};
  for (const unsigned char c : {' ', '\t', '\n', '\r', '\f'}) kinds[c] = blankByte;
  kinds[0xC2] = maybeNoBreakSpace;
  return kinds;
}();

TextByte textByteAt(std::string_view text, std::size_t at) {
  return textBytes[static_cast<unsigned char>(text[at])];
}

bool isNoBreakSpaceAt(std::string_view text, std::size_t at) {
  return text[at] == '\xc2' && at + 1 < text.size() && text[at + 1] == '\xa0';
}

// How many bytes from `at` on, eight at a time, are printable ASCII words
// apart by single blanks, the last of each eight a word's: what a stretch
// of words is mostly made of, looked at together.
std::size_t plainWords(std::string_view text, std::size_t at) {
  constexpr std::uint64_t ones = 0x0101010101010101u;
  constexpr std::uint64_t highs = 0x8080808080808080u;
  constexpr std::uint64_t lows = 0x7F7F7F7F7F7F7F7Fu;
  std::size_t n = 0;
  for (std::uint64_t eight = 0; at + n + 8 <= text.size(); n += 8) {
    std::memcpy(&eight, text.data() + at + n, 8);
    // Any byte of 0x80 or over, or below 0x20 (a blank other than ' ').
    if ((eight & highs) != 0 || ((eight - 0x20 * ones) & highs) != 0) break;
    // The high bit of each byte that is ' ', exactly.
    const std::uint64_t notSpace = eight ^ (0x20 * ones);
    const std::uint64_t spaces = ~(((notSpace & lows) + lows) | notSpace) & highs;
    // Two blanks in a row, or a blank last (the byte after it unseen).
    if ((spaces & (spaces >> 8)) != 0 || (spaces >> 63) != 0) break;
  }
  return n;
}

}  // namespace

TextPiece textPieceAt(std::string_view text, std::size_t at) {
  if (textByteAt(text, at) == blankByte) {
    std::size_t end = at + 1;
    while (end < text.size() && textByteAt(text, end) == blankByte) ++end;
    return {TextPieceKind::blanks, end - at};
  }
  if (isNoBreakSpaceAt(text, at)) return {TextPieceKind::noBreakSpace, 2};
  std::size_t end = at + 1;
  for (; end < text.size(); ++end) {
    end += plainWords(text, end);
    if (end == text.size()) break;
    const TextByte kind = textByteAt(text, end);
    if (kind == wordByte) continue;
    if (kind == maybeNoBreakSpace) {
      if (isNoBreakSpaceAt(text, end)) break;
      continue;
    }
    if (text[end] != ' ' || end + 1 == text.size() || textByteAt(text, end + 1) == blankByte ||
        isNoBreakSpaceAt(text, end + 1))
      break;
  }
  return {TextPieceKind::words, end - at};
}

}  // namespace kelvndr
