// The one UTF-8 decoder: the rules of a well-formed character, for the
// check of a file's encoding, the UTF-8 texts, the key decoder and the
// console's columns alike.
#pragma once

#include <array>
#include <cstddef>

namespace kelvndr {

// The well-formed UTF-8 characters above ASCII by their first byte: their
// length and the range their second byte must lie in, which rules out
// overlong forms, surrogates and code points above U+10FFFF. Length 0: no
// first byte.
struct Utf8Lead {
  unsigned char length, secondLow, secondHigh;
};
inline constexpr std::array<Utf8Lead, 256> utf8Leads = [] {
  std::array<Utf8Lead, 256> table{};
  auto set = [&](int from, int to, Utf8Lead lead) {
    for (int b = from; b <= to; ++b) table[static_cast<std::size_t>(b)] = lead;
  };
  set(0xC2, 0xDF, {2, 0x80, 0xBF});
  set(0xE0, 0xE0, {3, 0xA0, 0xBF});
  set(0xE1, 0xEC, {3, 0x80, 0xBF});
  set(0xED, 0xED, {3, 0x80, 0x9F});
  set(0xEE, 0xEF, {3, 0x80, 0xBF});
  set(0xF0, 0xF0, {4, 0x90, 0xBF});
  set(0xF1, 0xF3, {4, 0x80, 0xBF});
  set(0xF4, 0xF4, {4, 0x80, 0x8F});
  return table;
}();

// One character: its code point and its length in bytes; length 0 when the
// bytes form none.
struct Utf8Character {
  char32_t codePoint;
  std::size_t length;
};

// The well-formed character (ASCII included) that starts at p, with `left`
// bytes there, at least 1; length 0 when the bytes there form none or are
// cut short.
Utf8Character decodeUtf8(const unsigned char* p, std::size_t left);

// The same for a character to show: C1 control codes (U+0080 to U+009F)
// count as none, since a terminal would act on them.
Utf8Character decodeShownUtf8(const unsigned char* p, std::size_t left);

// The length (2 to 4) of the character to show above ASCII that starts at
// p, or 0 when the bytes there form none (ASCII included).
std::size_t utf8CharacterLength(const unsigned char* p, std::size_t left);

}  // namespace kelvndr
