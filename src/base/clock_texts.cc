#include "base/clock_texts.h"

#include <string>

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

}  // namespace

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
