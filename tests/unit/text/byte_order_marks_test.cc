/*
 * Checks how a text's first bytes are matched to a UTF-16 or UTF-32 mark by byteOrderMarkOf, and
 * how refuseMarkedText turns that mark into a ProgramError carrying an error number and a
 * circumstance.
 */
#include "text/byte_order_marks.h"

#include <gtest/gtest.h>

#include <string>

#include "raises.h"

namespace kelvndr {
namespace {

// The circumstance of what f raised; `ordinary` when it raised nothing.
template <typename F>
Circumstance circumstanceRaisedBy(F&& f) {
  // Only a ProgramError is turned into a result; another exception passes through and fails the
  // test.
  try {
    f();
  } catch (const ProgramError& e) {
    return e.circumstance;
  }
  return Circumstance::ordinary;
}

TEST(ByteOrderMarks, AreFoundAtTheStartOnlyUtf32First) {
  struct Case {
    std::string bytes;
    ByteOrderMark mark;
  };
  // The little-endian UTF-32 mark FF FE 00 00 begins with the UTF-16 mark FF FE, so the longer one
  // must be tried first. With three bytes, FF FE 00, only the shorter fits. Explicit lengths keep
  // the zero bytes, at which a plain literal would end.
  const Case cases[] = {
      {std::string("\xff\xfe\0\0H\0\0\0", 8), ByteOrderMark::utf32},
      {std::string("\0\0\xfe\xff\0\0\0H", 8), ByteOrderMark::utf32},
      {std::string("\xff\xfe\0\0", 4), ByteOrderMark::utf32},
      {std::string("\xff\xfeH\0", 4), ByteOrderMark::utf16},
      {std::string("\xff\xfe\0", 3), ByteOrderMark::utf16},
      {std::string("\xfe\xff\0H", 4), ByteOrderMark::utf16},
      {"\xff\xfe", ByteOrderMark::utf16},
      {"\xff", ByteOrderMark::none},
      {"", ByteOrderMark::none},
      {std::string("\0\0\xfe", 3), ByteOrderMark::none},
      {std::string("\0\0\xff\xfe", 4), ByteOrderMark::none},
      {"\xef\xbb\xbfHi", ByteOrderMark::none},  // UTF-8's mark: a UTF-8 file
      {"a\xff\xfe", ByteOrderMark::none},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(byteOrderMarkOf(c.bytes), c.mark) << ::testing::PrintToString(c.bytes);
  }
}

TEST(ByteOrderMarks, AMarkedTextIsRefusedWithItsKind) {
  EXPECT_EQ(circumstanceRaisedBy([] { refuseMarkedText(ByteOrderMark::utf16); }),
            Circumstance::utf16Text);
  EXPECT_EQ(circumstanceRaisedBy([] { refuseMarkedText(ByteOrderMark::utf32); }),
            Circumstance::utf32Text);
  EXPECT_EQ(testing::errorRaisedBy([] { refuseMarkedText(ByteOrderMark::utf16); }), 65);
  // No mark raises nothing, so a caller may pass on whatever was found.
  EXPECT_EQ(testing::errorRaisedBy([] { refuseMarkedText(ByteOrderMark::none); }), 0);
}

}  // namespace
}  // namespace kelvndr
