// The date and time texts of the stamp, read from the host's clock or, in
// tests, from a clock source of their own.
#pragma once

#include "base/vocabulary.h"
#include "platform/clock.h"

namespace kelvndr {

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
