/*
 * Reads Linux's realtime and monotonic clocks and sleeps, converting between timespec and the
 * calendar fields or whole milliseconds that callers use.
 */
#include "platform/clock.h"

#include <ctime>

namespace kelvndr {

ClockReading readLocalClock() {
  // localtime_r need not look at TZ itself, so the static's initializer calls tzset once, before
  // the first conversion.
  static const bool zoneRead = (tzset(), true);
  (void)zoneRead;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  return ClockReading{local.tm_year + 1900,
                      local.tm_mon + 1,
                      local.tm_mday,
                      local.tm_hour,
                      local.tm_min,
                      local.tm_sec,
                      static_cast<int>(now.tv_nsec / 10'000'000)};
}

}  // namespace kelvndr

namespace kelvndr {

long long monotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

void pauseMilliseconds(int milliseconds) {
  // nanosleep refuses a nanosecond part of a full second or more: 1500 becomes 1 s and 500,000,000
  // ns.
  timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1'000'000L};
  nanosleep(&pause, nullptr);
}

}  // namespace kelvndr
