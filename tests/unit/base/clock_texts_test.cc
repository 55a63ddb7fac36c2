/*
 * Checks how a clock reading turns into an hh:mm:ss text and an mm-dd-yyyy text, first from
 * readings passed in directly, then through the calls without arguments, which take their reading
 * from the installed clock source.
 */
#include "base/clock_texts.h"

#include <gtest/gtest.h>

namespace kelvndr {
namespace {

ClockReading at(int y, int mo, int d, int h, int mi, int s, int hs) {
  return ClockReading{y, mo, d, h, mi, s, hs};
}

TEST(TimeText, RoundsByTheHundredthsWithoutWrappingTheHour) {
  struct Case {
    int h, m, s, hs;
    const char* expected;
  };
  // Hundredths of 50 or more add a second, which carries through minutes and hours but not into a
  // new day: 23:59:59 with 50 hundredths gives 24:00:00.
  const Case cases[] = {
      {9, 5, 3, 49, "09:05:03"},   {9, 5, 3, 50, "09:05:04"},    {12, 34, 59, 99, "12:35:00"},
      {9, 59, 59, 50, "10:00:00"}, {23, 59, 59, 50, "24:00:00"}, {23, 59, 59, 49, "23:59:59"},
      {0, 0, 0, 0, "00:00:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(timeTextOf(at(2026, 1, 1, c.h, c.m, c.s, c.hs)), c.expected) << c.expected;
  }
}

TEST(DateText, MonthDayYear) {
  EXPECT_EQ(dateTextOf(at(1992, 3, 5, 0, 0, 0, 0)), "03-05-1992");
  EXPECT_EQ(dateTextOf(at(1999, 12, 31, 0, 0, 0, 0)), "12-31-1999");
  EXPECT_EQ(dateTextOf(at(2000, 1, 1, 0, 0, 0, 0)), "01-01-2000");
  EXPECT_EQ(dateTextOf(at(2100, 7, 4, 0, 0, 0, 0)), "07-04-2100");
  EXPECT_EQ(dateTextOf(at(1899, 7, 4, 0, 0, 0, 0)), "07-04-1899");
}

TEST(Clock, DateAndTimeTextsReadTheClockSource) {
  setClockSource([] { return at(2026, 12, 22, 23, 59, 59, 75); });
  EXPECT_EQ(dateText(), "12-22-2026");
  EXPECT_EQ(timeText(), "24:00:00");
  // Takes the fixed source away again, so its reading no longer decides the texts and only their
  // lengths are compared.
  setClockSource(nullptr);
  EXPECT_EQ(dateText().size(), 10u);
  EXPECT_EQ(timeText().size(), 8u);
}

}  // namespace
}  // namespace kelvndr
