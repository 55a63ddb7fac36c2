// Texts and the operations on them, the centring rule, and the date and time
// texts. A text is a value of 0 to 32767 bytes (base/vocabulary.h). These
// operations count bytes, one character a byte as in code page 437 (those
// that count the characters and columns of a UTF-8 text are in
// text/utf8_text.h); positions count from 1. Operations given an argument
// out of range raise 5; no memory left for a new text raises 14
// (std::bad_alloc is taken as 14 by the error trap).
#pragma once

#include <string_view>

#include "base/vocabulary.h"
#include "platform/clock.h"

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

// The current local date as mm-dd-yyyy and time of day as hh:mm:ss (seconds
// rounded by the hundredths, the hour not wrapped: 23:59:59.50 is 24:00:00).
// Each call is a reading of its own.
Text dateText();
Text timeText();

// The same texts for a given reading of the clock.
Text dateTextOf(const ClockReading& reading);
Text timeTextOf(const ClockReading& reading);

// Replaces the clock that dateText and timeText read; nullptr puts the
// system clock back. For tests.
using ClockSource = ClockReading (*)();
void setClockSource(ClockSource source);

}  // namespace kelvndr
