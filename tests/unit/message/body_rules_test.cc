// The body rules the readers of other kinds share: the signature and the
// blank lines at both ends go.

#include "message/body_rules.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace kelvndr {
namespace {

// One input and the lines that must be left of it. `starts` varies by case because "--" without
// its trailing blank begins a signature under alsoDashDash only.
struct BodyCase {
  const char* name;
  std::vector<std::string_view> lines;
  SignatureStarts starts;
  std::vector<std::string_view> kept;
};

TEST(BoxedBodyLines, DropTheSignatureAndTheBlankEnds) {
  using enum SignatureStarts;
  // The Signature row ties the two rules together: the cut falls at index 2, and the empty line at
  // index 1, now last, must go as well, leaving [0, 1).
  const BodyCase cases[] = {
      {"AsItIs", {"a", "", "b"}, dashDashBlank, {"a", "", "b"}},
      {"BlankEnds", {"", " \t", "a", "", "b", "  ", ""}, dashDashBlank, {"a", "", "b"}},
      {"Signature", {"a", "", "-- ", "Ann", ""}, dashDashBlank, {"a"}},
      {"TheLastSignatureLine", {"a", "-- ", "b", "-- ", "c"}, dashDashBlank, {"a", "-- ", "b"}},
      {"DashDashIsNoSignatureInAnEmail", {"a", "--", "b"}, dashDashBlank, {"a", "--", "b"}},
      {"DashDashIsOneInASave", {"a", "--", "b"}, alsoDashDash, {"a"}},
      {"OnlyASignature", {"", "-- ", "Ann"}, dashDashBlank, {}},
      {"OnlyBlanks", {" ", "", "\t"}, alsoDashDash, {}},
      {"Nothing", {}, dashDashBlank, {}},
  };
  for (const BodyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const BodyLines body = boxedBodyLines(c.lines, c.starts);
    // An ASSERT, as building the vector below from a reversed range would be undefined; first
    // equal to last passes and means nothing is kept.
    ASSERT_LE(body.first, body.last);
    const std::vector<std::string_view> kept(c.lines.begin() + static_cast<long>(body.first),
                                             c.lines.begin() + static_cast<long>(body.last));
    EXPECT_EQ(kept, c.kept);
  }
}

TEST(Ascii, LettersComparedWithoutCaseAndTheByteOrderMark) {
  EXPECT_TRUE(equalsNoCase("Content-Type", "content-TYPE"));
  EXPECT_FALSE(equalsNoCase("Content-Type", "content-typ"));
  // These bytes differ by 0x20 alone, as 'A' and 'a' do, so folding that bit without a letter
  // check would match them.
  EXPECT_FALSE(equalsNoCase("\xc9", "\xe9"));  // only ASCII letters fold
  EXPECT_TRUE(startsWithNoCase("X-Mailer: me", "x-"));
  EXPECT_EQ(withoutUtf8ByteOrderMark("\xef\xbb\xbfhi"), "hi");
  // Two of the mark's three bytes are no mark, and stay.
  EXPECT_EQ(withoutUtf8ByteOrderMark("\xef\xbbhi"), "\xef\xbbhi");
  EXPECT_TRUE(isBlankLine(" \t"));
  EXPECT_FALSE(isBlankLine(" \r"));
}

}  // namespace
}  // namespace kelvndr
