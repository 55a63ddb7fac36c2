#include "base/text.h"

#include "base/errors.h"

namespace kelvndr {

namespace {

ClockSource clockSource = nullptr;

ClockReading readClock() {
  return clockSource ? clockSource() : readLocalClock();
}

void appendTwoDigits(Text& out, int value) {
  out += static_cast<char>('0' + value / 10 % 10);
  out += static_cast<char>('0' + value % 10);
}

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
  if (static_cast<std::size_t>(start) > t.size()) return Text();
  return Text(t.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count)));
}

Text trimTrailingBlanks(Text t) {
  const std::size_t last = t.find_last_not_of(' ');
  t.erase(last == Text::npos ? 0 : last + 1);
  return t;
}

Text upperCase(Text t) {
  for (char& c : t) {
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
  return joinText(blanks(half(lineWidth - textLength(t))), t);
}

Text dateText() {
  return dateTextOf(readClock());
}

Text timeText() {
  return timeTextOf(readClock());
}

Text dateTextOf(const ClockReading& r) {
  Text date;
  appendTwoDigits(date, r.month);
  date += '-';
  appendTwoDigits(date, r.day);
  date += '-';
  // 19 or 20 and the year within its century, for 1900 to 2099; any other
  // year is written with its own four digits, which comes to the same.
  if (r.year >= 0 && r.year <= 9999) {
    appendTwoDigits(date, r.year / 100);
    appendTwoDigits(date, r.year % 100);
  } else {
    date += std::to_string(r.year);
  }
  return date;
}

Text timeTextOf(const ClockReading& r) {
  int hour = r.hour;
  int minute = r.minute;
  int second = r.second;
  if (r.hundredths >= 50) ++second;
  if (second >= 60) {
    second = 0;
    ++minute;
  }
  if (minute >= 60) {
    minute = 0;
    ++hour;  // not wrapped: just before midnight the time is 24:00:00
  }
  Text time;
  appendTwoDigits(time, hour);
  time += ':';
  appendTwoDigits(time, minute);
  time += ':';
  appendTwoDigits(time, second);
  return time;
}

void setClockSource(ClockSource source) {
  clockSource = source;
}

}  // namespace kelvndr
