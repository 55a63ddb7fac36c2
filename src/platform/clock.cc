#include "platform/clock.h"

#include <ctime>

namespace kelvndr {

ClockReading readLocalClock() {
  static const bool zoneRead = (tzset(), true);
  (void)zoneRead;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  return ClockReading{local.tm_year + 1900, local.tm_mon + 1,      local.tm_mday,
                      local.tm_hour,        local.tm_min,          local.tm_sec,
                      static_cast<int>(now.tv_nsec / 10'000'000)};
}

}  // namespace kelvndr
