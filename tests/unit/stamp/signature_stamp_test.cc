/*
 * Checks the signature stamp from its text to the file it ends up in. The tests on the fixture fix
 * the clock first, since the stamp's date and time come from the shared clock source, and then
 * compare exact bytes, in code page 437 or UTF-8. The name's conversion and cutting need no clock
 * and are tested apart.
 */
#include "stamp/signature_stamp.h"

#include <gtest/gtest.h>

#include "base/clock_texts.h"
#include "base/text.h"
#include "file_access_for_tests.h"
#include "test_files.h"

namespace kelvndr {
namespace {

class StampText : public ::testing::Test {
 protected:
  // The clock source outlasts a test, so a fixed reading left in place would reach the next one.
  void TearDown() override { setClockSource(nullptr); }
};

TEST_F(StampText, NameDateAndTimeBetweenGuillemets) {
  // The last field is hundredths: 3.50 seconds round up to 04.
  setClockSource([] { return ClockReading{2026, 12, 22, 9, 5, 3, 50}; });
  const Text stamp = stampText("JOHN SMITH");
  EXPECT_EQ(stamp, "\xae\xae Written by JOHN SMITH on 12-22-2026 at 09:05:04 \xaf\xaf");
  EXPECT_EQ(stamp.size(), 53u);
  // 13 blanks on either side of 53 characters make 79.
  EXPECT_EQ(centre(stamp), std::string(13, ' ') + stamp);
}

TEST_F(StampText, EmptyNameGivesFortyThreeCharacters) {
  // Rounding up here gives 24:00:00 and leaves the date on the 31st.
  setClockSource([] { return ClockReading{1999, 12, 31, 23, 59, 59, 50}; });
  EXPECT_EQ(stampText(""), "\xae\xae Written by  on 12-31-1999 at 24:00:00 \xaf\xaf");
  EXPECT_EQ(centre(stampText("")).find('\xae'), 18u);
}

TEST_F(StampText, InUtf8TheGuillemetsAreTheirCharactersAndTheCentringCountsColumns) {
  setClockSource([] { return ClockReading{2026, 12, 22, 9, 5, 3, 0}; });
  const Text stamp = stampText("JOS\xc3\x89", Encoding::utf8);
  EXPECT_EQ(stamp,
            "\xc2\xab\xc2\xab Written by JOS\xc3\x89 on 12-22-2026 at 09:05:03 \xc2\xbb\xc2\xbb");
  // Counted in bytes the stamp would be 52 long and get too small an indent.
  EXPECT_EQ(centreIn(stamp, Encoding::utf8), std::string(16, ' ') + stamp);  // 47 columns
}

TEST(StampName, CutAndConvertedForTheFilesEncoding) {
  struct Case {
    Text typed;
    // When false, the bytes count as code page 437, so C3 A9 is two characters.
    bool typedInUtf8;
    Encoding encoding;
    Text shown;
  };
  const Text a35(35, 'A');
  // An ideograph takes two columns, so 27 letters leave room for one; a combining mark takes none
  // and stays after 29.
  const Case cases[] = {
      // Code page 437: the first 29 bytes once converted; stray bytes stay.
      {a35, true, Encoding::cp437, Text(29, 'A')},
      {"JOS\xc3\xa9 \x82 \xe2\x82\xac", true, Encoding::cp437, "JOS\x82 \x82 ?"},
      {"JOS\xc3\xa9", false, Encoding::cp437, "JOS\xc3\xa9"},
      // UTF-8: characters, upper-cased, at most 29 columns.
      {a35, true, Encoding::utf8, Text(29, 'A')},
      {"JOS\xc3\xa9 \x82", true, Encoding::utf8, "JOS\xc3\x89 \xc3\x89"},
      {"JOS\xc3\xa9", false, Encoding::utf8, "JOS\xe2\x94\x9c\xe2\x8c\x90"},  // ├⌐
      {Text(27, 'A') + "\xe4\xb8\xad\xe4\xb8\xad", true, Encoding::utf8,
       Text(27, 'A') + "\xe4\xb8\xad"},
      {Text(29, 'A') + "\xcc\x81"
                       "B",
       true, Encoding::utf8, Text(29, 'A') + "\xcc\x81"},
  };
  for (const Case& c : cases) {
    StampRequest request;
    request.userName = c.typed;
    request.typedInUtf8 = c.typedInUtf8;
    EXPECT_EQ(stampName(request, c.encoding), c.shown) << c.typed;
  }
}

TEST_F(StampText, DateIsReadBeforeTime) {
  // The first reading is just before the new year, the second just after it.
  static int readings;
  // A static keeps its value when the test is repeated in one process.
  readings = 0;
  setClockSource([] {
    return readings++ == 0 ? ClockReading{2026, 12, 31, 23, 59, 59, 99}
                           : ClockReading{2027, 1, 1, 0, 0, 0, 10};
  });
  // Reading the time first would give 01-01-2027 at 24:00:00.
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
  const FileAccess access = testing::hostAccess();
  const std::string stamp = centre(stampText("ME"));
  // No file exists yet: it is created under the typed spelling.
  runStampMode(access, {.fileName = "REPLY.MSG", .typedFileName = "reply.msg", .userName = "ME"});
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"reply.msg"});
  EXPECT_EQ(testing::readFile("reply.msg"), "\r\n" + stamp + "\r\n");
  // An LF file gets LF line ends (a code page 437 one: an ASCII one would
  // be UTF-8).
  testing::writeFile("lf.msg", "caf\x82\n");
  // The upper-case name must find the existing lf.msg.
  runStampMode(access, {.fileName = "LF.MSG", .typedFileName = "LF.MSG", .userName = "ME"});
  EXPECT_EQ(testing::readFile("lf.msg"), "caf\x82\n\n" + stamp + "\n");
}

}  // namespace
}  // namespace kelvndr
