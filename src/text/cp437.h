// Code page 437: the glyph of every byte, for showing texts on a UTF-8
// terminal, and the way back from a typed UTF-8 character.
#pragma once

#include <string>
#include <string_view>

namespace kelvndr {

// The UTF-8 form of the glyph of byte b.
std::string_view cp437Utf8(unsigned char b);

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
