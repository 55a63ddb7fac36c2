/*
 * Checks the stamp line's text and its appending to message files. Each test sets a fixed clock
 * first, so that date and time are known exactly, and the fixture takes that clock away
 * afterwards. The last test runs the whole stamp mode on real files in a scratch directory.
 */
#include "stamp/signature_stamp.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "file_access_for_tests.h"
#include "test_files.h"

namespace kelvndr {
namespace {

class StampText : public ::testing::Test {
 protected:
  void TearDown() override { setClockSource(nullptr); }
};

// The last field, 50, rounds second 3 up to 4. The length is 43 characters plus the 10 of the
// name, and (80 - 53) / 2 rounded down gives the 13 blanks.
TEST_F(StampText, NameDateAndTimeBetweenGuillemets) {
  setClockSource([] { return ClockReading{2026, 12, 22, 9, 5, 3, 50}; });
  const Text stamp = stampText("JOHN SMITH");
  EXPECT_EQ(stamp, "\xae\xae Written by JOHN SMITH on 12-22-2026 at 09:05:04 \xaf\xaf");
  EXPECT_EQ(stamp.size(), 53u);
  EXPECT_EQ(centre(stamp), std::string(13, ' ') + stamp);
}

// Rounding up 23:59:59 gives 24:00:00 and leaves the date alone, with no step to the next day.
TEST_F(StampText, EmptyNameGivesFortyThreeCharacters) {
  setClockSource([] { return ClockReading{1999, 12, 31, 23, 59, 59, 50}; });
  EXPECT_EQ(stampText(""), "\xae\xae Written by  on 12-31-1999 at 24:00:00 \xaf\xaf");
  EXPECT_EQ(centre(stampText("")).find('\xae'), 18u);
}

TEST_F(StampText, DateIsReadBeforeTime) {
  // The first reading is just before the new year, the second just after it.
  static int readings;
  // A static outlives the test body, so a repeated run would otherwise start from the old count.
  readings = 0;
  setClockSource([] {
    return readings++ == 0 ? ClockReading{2026, 12, 31, 23, 59, 59, 99}
                           : ClockReading{2027, 1, 1, 0, 0, 0, 10};
  });
  // The old year's date beside the new day's time shows which reading gave which.
  EXPECT_EQ(stampText("A"), "\xae\xae Written by A on 12-31-2026 at 00:00:00 \xaf\xaf");
  EXPECT_EQ(readings, 2);
}

}  // namespace
}  // namespace kelvndr

namespace kelvndr {
namespace {

TEST_F(StampText, StampModeAppendsTheTwoLinesInProcess) {
  setClockSource([] { return ClockReading{2026, 12, 22, 9, 5, 3, 0}; });
  testing::ScratchDir dir;
  LineFiles files(testing::hostAccess());
  const std::string stamp = centre(stampText("ME"));
  runStampMode(files, {.fileName = "REPLY.MSG", .typedFileName = "reply.msg", .userName = "ME"});
  // With no such file yet, the new one takes the typed spelling and CR LF line ends.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"reply.msg"});
  EXPECT_EQ(testing::readFile("reply.msg"), "\r\n" + stamp + "\r\n");
  // An LF file gets LF line ends.
  testing::writeFile("lf.msg", "text\n");
  // Here the upper-case name reaches the existing lf.msg.
  runStampMode(files, {.fileName = "LF.MSG", .typedFileName = "LF.MSG", .userName = "ME"});
  EXPECT_EQ(testing::readFile("lf.msg"), "text\n\n" + stamp + "\n");
}

}  // namespace
}  // namespace kelvndr
