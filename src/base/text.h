// Texts and the operations on them, and the centring rule (the clock's date
// and time texts: base/clock_texts.h). A text is a value of 0 to 32767 bytes
// (base/vocabulary.h). These operations count bytes, one character a byte as
// in code page 437 (those that count the characters and columns of a UTF-8
// text are in text/utf8_text.h); positions count from 1. Operations given an argument
// out of range raise 5; no memory left for a new text raises 14
// (std::bad_alloc is taken as 14 by the error trap).
#pragma once

#include <string_view>

#include "base/vocabulary.h"

namespace kelvndr {

inline constexpr int maxTextLength = 32767;
inline constexpr int lineWidth = 80;

bool textEquals(const Text& a, const Text& b);
Text joinText(const Text& a, const Text& b);
Text charText(int code);
int textLength(const Text& t);
Text leftPart(std::string_view t, int count);
Text midPart(std::string_view t, int start, int count);
// These two change a text given to them: one handed over whole (a
// temporary, or moved) is not copied.
Text trimTrailingBlanks(Text t);
Text upperCase(Text t);
Text blanks(int count);
Text repeatChar(int count, int code);
int half(int value);
Text centre(const Text& t);

// ASCII letters and digits, whatever the locale says.
inline bool isAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
inline bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace kelvndr
