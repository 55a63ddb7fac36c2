// The measures that the wrapping (line_wrapping.h) takes of a UTF-8 text
// before and around ICU's line-break iterator: columns as utf8_text.h
// counts them, where the room for a piece ends, the iterator's UTF-16
// indexes. ASCII, most of mail, is looked at eight or sixteen bytes at a
// time, without a table look-up.
#pragma once

#include <unicode/utypes.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kelvndr::wrapping {

inline bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// How many of the bytes from `at`, at most `most`, are ASCII.
std::size_t asciiRun(std::string_view text, std::size_t at, std::size_t most);

// The length of the character that a lead byte of well-formed UTF-8 begins.
inline std::size_t leadLength(char lead) {
  const auto b = static_cast<unsigned char>(lead);
  return b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
}

// The columns of a text; a byte that begins no character takes one.
int columnsOf(std::string_view text);

// Whether the text from `at` on is well-formed UTF-8.
bool isWellFormedFrom(std::string_view text, std::size_t at);

// The longest stretch of the text from `from` that takes at most `room`
// columns: the byte after it, how many UTF-16 units it is (a character of
// four bytes is two, any other one) and whether a byte in it begins no
// character.
struct Reach {
  std::size_t byte;
  int32_t units;
  bool illFormed;
};
Reach reachWithin(std::string_view text, std::size_t from, int room);

// Well-formed UTF-8 as UTF-16 into `out`, which has room for as many units
// as bytes: its number of units. An ASCII byte is its own unit, and runs of
// them are widened sixteen at a time; ICU converts each stretch of other
// characters (0 and `status` set when it cannot).
int32_t toUtf16(std::string_view utf8, UChar* out, UErrorCode& status);

}  // namespace kelvndr::wrapping
