/*
 * Builds, cuts and pads texts byte by byte. Counts, codes and positions out of range end in
 * raiseError, while a part that reaches past the end of its text just comes back shorter or empty.
 */
#include "base/text.h"

#include "base/errors.h"

namespace kelvndr {

namespace {

void checkCount(int count) {
  if (count < 0 || count > maxTextLength) raiseError(ErrorNumber::illegalFunctionCall);
}

}  // namespace

bool textEquals(const Text& a, const Text& b) {
  return a == b;
}

Text joinText(const Text& a, const Text& b) {
  if (a.size() + b.size() > static_cast<std::size_t>(maxTextLength))
    raiseError(ErrorNumber::illegalFunctionCall);
  Text joined;
  joined.reserve(a.size() + b.size());
  joined += a;
  joined += b;
  return joined;
}

Text charText(int code) {
  if (code < 0 || code > 255) raiseError(ErrorNumber::illegalFunctionCall);
  return Text(1, static_cast<char>(code));
}

int textLength(const Text& t) {
  return static_cast<int>(t.size());
}

Text leftPart(std::string_view t, int count) {
  if (count < 0) raiseError(ErrorNumber::illegalFunctionCall);
  return Text(t.substr(0, static_cast<std::size_t>(count)));
}

Text midPart(std::string_view t, int start, int count) {
  if (count < 0 || start < 1) raiseError(ErrorNumber::illegalFunctionCall);
  // substr throws std::out_of_range for an index past the size, so start 7 in a text of 5 bytes
  // must end here.
  if (static_cast<std::size_t>(start) > t.size()) return Text();
  return Text(t.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count)));
}

Text trimTrailingBlanks(Text t) {
  const std::size_t last = t.find_last_not_of(' ');
  // A text of nothing but blanks has no last position and is erased from 0.
  t.erase(last == Text::npos ? 0 : last + 1);
  return t;
}

Text upperCase(Text t) {
  for (char& c : t) {
    // Bytes from 128 up stay as they are, so UTF-8 sequences survive.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return t;
}

Text blanks(int count) {
  return repeatChar(count, ' ');
}

Text repeatChar(int count, int code) {
  checkCount(count);
  if (code < 0 || code > 255) raiseError(ErrorNumber::illegalFunctionCall);
  return Text(static_cast<std::size_t>(count), static_cast<char>(code));
}

int half(int value) {
  return value / 2;
}  // C++ division truncates toward zero

Text centre(const Text& t) {
  // A text of 10 bytes gets 35 blanks before it. At 81 bytes half(-1) is 0 and the text stays as
  // it is; from 82 on the count is negative and blanks raises 5.
  return joinText(blanks(half(lineWidth - textLength(t))), t);
}

}  // namespace kelvndr
