// Code page 437: the glyph of every byte, for showing texts on a UTF-8
// terminal, and the way back from a typed UTF-8 character.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvndr {

// The UTF-8 form of the glyph of byte b.
std::string_view cp437Utf8(unsigned char b);

// The well-formed UTF-8 characters above ASCII by their first byte: their
// length and the range their second byte must lie in, which rules out
// overlong forms, surrogates and code points above U+10FFFF. Length 0: no
// first byte. The one table of these rules for every UTF-8 check.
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

// The length (2 to 4) of the well-formed UTF-8 character above ASCII that
// starts at p (left bytes there, at least 1), or 0 when the bytes form none.
// C1 control codes (U+0080 to U+009F) count as none: a terminal would act
// on them.
std::size_t utf8CharacterLength(const unsigned char* p, std::size_t left);

// The byte whose glyph is code point c, or -1 when code page 437 has none.
int cp437FromCodePoint(char32_t c);

// Text typed in a UTF-8 locale, in code page 437: each UTF-8 character above
// ASCII as its byte, `?` for one that code page 437 lacks; every other byte
// is already a code page 437 character and stays as it is.
std::string cp437FromUtf8(std::string_view text);

// Code page 437 text in UTF-8: each byte above 127 as the character it
// stands for.
std::string utf8FromCp437(std::string_view text);

// Text typed in a UTF-8 locale, in UTF-8: each UTF-8 character above ASCII
// as it is, every other byte above 127 as its code page 437 character.
std::string utf8FromTypedUtf8(std::string_view text);

}  // namespace kelvndr
