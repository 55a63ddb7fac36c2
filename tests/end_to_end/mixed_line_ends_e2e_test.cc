// LF lines in a file read by the CR rules: each is a line of its own, as a
// Linux tool wrote it (a body typed in an editor, lines appended with
// `cat >>`). CR LF and LF CR are one line end each, CR CR and LF LF two; a
// NUL between the two bytes of a pair parts them. The rewritten file has
// CR LF line ends, the file's majority. Whole files compared, byte for byte.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "expected_texts.h"
#include "message_runs.h"

namespace kelvndr::testing {
namespace {

using namespace std::string_literals;

struct MixedCase {
  const char* name;
  std::string body;              // after the seven CR LF header lines
  std::vector<std::string> box;  // the lines the quote box holds
};
void PrintTo(const MixedCase& c, std::ostream* os) {
  *os << c.name;
}

// The quoted file of a message whose box holds `box`, with CR LF line ends.
std::string quotedWith(const std::vector<std::string>& box) {
  std::string bytes = marker + "\r\n";
  for (const std::string& intro : headerIntros) bytes += intro + "\r\n";
  bytes += "\r\n" + boxTop + "\r\n";
  for (const std::string& line : box) bytes += line + "\r\n";
  return bytes + boxBottom + "\r\n";
}

class MixedLineEnds : public ::testing::TestWithParam<MixedCase> {};

TEST_P(MixedLineEnds, EveryLineIsQuoted) {
  const MixedCase& c = GetParam();
  const std::string quoted = quotedForm(messageFile({}) + c.body);
  const std::string expected = quotedWith(c.box);
  EXPECT_EQ(quoted, expected);
  EXPECT_EQ(quotedForm(quoted), quoted) << "refused the second time";
}

// The last line of a message is not copied to the box; a copy step that
// meets an empty line writes the line after it.
INSTANTIATE_TEST_SUITE_P(Messages, MixedLineEnds,
                         ::testing::Values(
                             // Four lone LFs against seven CRs: the CR rules, and each LF line
                             // its own.
                             MixedCase{"CarriageReturnLineFeedHeaderOverAShortLineFeedBody",
                                       "Hi,\nshort body\nregards\nBob\n",
                                       {"Hi,", "short body", "regards"}},
                             MixedCase{
                                 "LineFeedLinesAppendedToACarriageReturnLineFeedMessage",
                                 "Hello all,\r\nBring a table.\r\n-- end\r\none\ntwo\nthree\n",
                                 {"Hello all,", "Bring a table.", "-- end", "one", "two"}},
                             MixedCase{"LineFeedCarriageReturnPairs",
                                       "Hello all,\n\rBring a table.\n\rAnn\n\r-- end\n\r",
                                       {"Hello all,", "Bring a table.", "Ann"}},
                             // Two pairs are two line ends: an empty line between.
                             MixedCase{"CarriageReturnLineFeedTwice",
                                       "Hello all,\r\n\r\nAnn\r\nBob\r\n-- end\r\n",
                                       {"Hello all,", "Ann", "Bob"}},
                             MixedCase{"LineFeedCarriageReturnTwice",
                                       "Hello all,\n\r\n\rAnn\n\rBob\n\r-- end\n\r",
                                       {"Hello all,", "Ann", "Bob"}},
                             // CR CR and LF LF are two line ends each.
                             MixedCase{"TwoCarriageReturnsAndTwoLineFeeds",
                                       "Hello all,\r\rAnn\r\nBob\n\nCarol\r\n-- end\r\n",
                                       {"Hello all,", "Ann", "Bob", "Carol"}},
                             // The NUL is dropped, and the LF after it ends a line of its own.
                             MixedCase{"NulBetweenTheTwoBytesOfAPair",
                                       "Hello all,\r\0\nAnn\r\nBob\n\0\rCarol\r\n-- end\r\n"s,
                                       {"Hello all,", "Ann", "Bob", "Carol"}}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kelvndr::testing
