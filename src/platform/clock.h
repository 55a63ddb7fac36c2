// The host's local clock.
#pragma once

namespace kelvndr {

struct ClockReading {
  int year;        // e.g. 2026
  int month;       // 1 to 12
  int day;         // 1 to 31
  int hour;        // 0 to 23
  int minute;      // 0 to 59
  int second;      // 0 to 59 (60 on a leap second)
  int hundredths;  // 0 to 99
};

// The local date and time of day now; the TZ variable is honoured.
ClockReading readLocalClock();

}  // namespace kelvndr

namespace kelvndr {

// Milliseconds of a clock that only goes forward, for waiting and timing.
long long monotonicMilliseconds();

// Sleeps for about `milliseconds`.
void pauseMilliseconds(int milliseconds);

}  // namespace kelvndr
