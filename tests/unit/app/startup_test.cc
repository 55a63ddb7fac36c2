#include "app/startup.h"

#include <gtest/gtest.h>

namespace kelvndr {
namespace {

TEST(CommandTail, FormedFromTheRawTail) {
  struct Case {
    Text raw;
    Text tail;
  };
  const Case cases[] = {
      {"", ""},
      {"    ", ""},
      {"  msg.txt +john", "MSG.TXT +JOHN"},
      {"\tmsg", "\tMSG"},
      {"caf\x82 ma\xa4"
       "ana",
       "CAF\x82 MA\xa4"
       "ANA"},
      {"msg.txt  ", "MSG.TXT  "},
      {"msg\rtail", "MSG"},
      {Text("ab\0cd\r", 6), "AB"},
      {"reply.msg +john smith", "REPLY.MSG +JOHN SMITH"},
      {"a{z}~", "A{Z}~"},
      {Text(200, 'a'), Text(200, 'A')},
  };
  for (const Case& c : cases) EXPECT_EQ(commandTailOf(c.raw), c.tail) << c.raw;
}

TEST(CommandTail, TypedSpellingKeepsCase) {
  EXPECT_EQ(commandTailOf("  Reply.Msg +John", false), "Reply.Msg +John");
}

TEST(CommandTail, ArgumentsJoinedWithOneBlank) {
  const char* argv[] = {"kelvndr", "reply.msg", "+john", "smith"};
  const Text raw = rawTailOf(4, argv);
  EXPECT_EQ(commandTailOf(raw), "REPLY.MSG +JOHN SMITH");
  EXPECT_EQ(commandTailOf(raw, false), "reply.msg +john smith");
}

TEST(PlusPosition, FirstPlusDecides) {
  EXPECT_EQ(plusPosition("MSG.TXT +JOHN"), 9);
  EXPECT_EQ(plusPosition("REPLY.MSG +JOHN SMITH"), 11);
  EXPECT_EQ(plusPosition("+"), 1);
  EXPECT_EQ(plusPosition("A +B+C"), 3);
  EXPECT_EQ(plusPosition("A +"), 3);
  EXPECT_EQ(plusPosition("MSG.TXT"), 0);
  EXPECT_EQ(plusPosition(""), 0);
}

}  // namespace
}  // namespace kelvndr
