// Names as the diagnostics show them, quoted as coreutils quotes them.
#include "app/name_quoting.h"

#include <gtest/gtest.h>

namespace kelvndr {
namespace {

struct QuotingCase {
  Text name;
  bool utf8;
  Text shown;
};

TEST(NameQuoting, QuotesWhatAShellWouldTakeApartAndEscapesWhatATerminalWouldObey) {
  const QuotingCase cases[] = {
      {"MSG.TXT", false, "MSG.TXT"},
      {"re:lunch,final.msg", false, "re:lunch,final.msg"},
      {"a=b", false, "'a=b'"},
      {"", false, "''"},
      {"a b", false, "'a b'"},
      {"a;b", false, "'a;b'"},
      {"[draft]", false, "'[draft]'"},
      {"#x", false, "'#x'"},
      {"x#", false, "x#"},
      {"it's", false, "\"it's\""},
      {"it's $5", false, "'it'\\''s $5'"},
      {"a\x1b[2Jb", false, "'a'$'\\033''[2Jb'"},
      {"\tx", false, "$'\\t''x'"},
      {"x\n", false, "'x'$'\\n'"},
      {"\x7f", false, "$'\\177'"},
      {"it's\x1b", false, "'it'\\''s'$'\\033'"},
      // UTF-8: characters as they are in a UTF-8 locale, escaped in another;
      // C1 controls and broken sequences escaped in both.
      {"caf\xc3\xa9", true, "caf\xc3\xa9"},
      {"caf\xc3\xa9", false, "'caf'$'\\303\\251'"},
      {"a\xc2\x9b"
       "b",
       true, "'a'$'\\302\\233''b'"},
      {"a\xc3"
       "b",
       true, "'a'$'\\303''b'"},
  };
  for (const QuotingCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(quotedName(c.name, c.utf8), c.shown);
  }
}

}  // namespace
}  // namespace kelvndr
