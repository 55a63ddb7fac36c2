#include "quote/quoted_layout.h"

#include <gtest/gtest.h>

#include "raises.h"

namespace kelvndr {
namespace {

// A UTF-8 field may be far longer in bytes than in columns (combining marks
// take none); its intro line, with the blanks that centre it, must still be
// a text: at most 32767 bytes.
TEST(QuoteFrame, IntroLineWithItsBlanksLongerThanATextIs5) {
  // "Regarding (EE", the marks and ")" take 14 columns: 33 blanks go before.
  const std::string acute = "\xcc\x81";
  struct Case {
    std::size_t marks;
    int error;
  } const cases[] = {{16360, 0}, {16361, 5}};
  for (const Case& c : cases) {
    MessageFields fields;
    fields.encoding = Encoding::utf8;
    fields.subject = "EE";
    for (std::size_t i = 0; i < c.marks; ++i) fields.subject += acute;
    EXPECT_EQ(testing::errorRaisedBy([&] { QuoteFrame frame(fields); }), c.error) << c.marks;
    if (c.error != 0) continue;
    EXPECT_EQ(QuoteFrame(fields).headLine(2).size(), 32767u);
  }
}

}  // namespace
}  // namespace kelvndr
