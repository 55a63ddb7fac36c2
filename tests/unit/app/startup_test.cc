/*
 * Checks the steps from command-line arguments to a choice of mode. The first tests cover the
 * joined tail and its clean-up, the next the place of the '+' that splits file name from user
 * name. The last runs chooseMode on whole argument lists with a made-up set of existing files,
 * where a name that exists as typed overrides the splitting rules.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kelvndr {
namespace {

TEST(CommandTail, FormedFromTheRawTail) {
  struct Case {
    Text raw;
    Text tail;
  };
  // Leading blanks go, but a leading tab and trailing blanks stay. A carriage return or a NUL ends
  // the tail, and only ASCII letters are raised, so the byte \x82 passes unchanged. Literals are
  // split after a hex escape because a following 'a' would be read as another hex digit.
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
  // The program's own name in argv[0] is no part of the tail.
  const Text raw = rawTailOf(4, argv);
  EXPECT_EQ(commandTailOf(raw), "REPLY.MSG +JOHN SMITH");
  EXPECT_EQ(commandTailOf(raw, false), "reply.msg +john smith");
}

TEST(PlusPosition, FirstPlusDecides) {
  // Positions count from 1, which leaves 0 for no '+': seven characters of name and a blank put
  // this one at 9.
  EXPECT_EQ(plusPosition("MSG.TXT +JOHN"), 9);
  EXPECT_EQ(plusPosition("REPLY.MSG +JOHN SMITH"), 11);
  EXPECT_EQ(plusPosition("+"), 1);
  EXPECT_EQ(plusPosition("A +B+C"), 3);
  EXPECT_EQ(plusPosition("A +"), 3);
  EXPECT_EQ(plusPosition("MSG.TXT"), 0);
  EXPECT_EQ(plusPosition(""), 0);
}

// The stamp's '+' follows a blank, or no separator follows it before the
// next blank or the end: a '+' within a path is part of a name.
TEST(PlusPosition, APlusWithinAPathIsPartOfTheName) {
  struct Case {
    Text tail;
    int plus;
  };
  // In "A+B/C+D" the '+' at 2 has a '/' after it before any blank, so it is passed over and the
  // one at 6 is taken. In "+ /X" the blank comes before the '/', so the '+' at 1 counts. At the
  // very start a '+' gets no credit for following a blank, as "+/X" shows.
  const Case cases[] = {
      {"C++/M.MSG", 0},
      {"C++\\M.MSG", 0},
      {"C++/M.MSG +JOHN", 11},
      {"REPLY.MSG+JOHN", 10},
      {"REPLY.MSG +JOHN/JANE", 11},
      {"REPLY.MSG+JOHN/JANE", 0},
      {"NOTES+DRAFT.MSG", 6},
      {"A+B/C+D", 6},
      {"A+B/C D+E", 8},
      {"A+B/C +D/E", 7},
      {"+/X", 0},
      {"+ /X", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(plusPosition(c.tail), c.plus) << c.tail;
}

struct ChoiceCase {
  const char* name;
  std::vector<Text> args;
  std::vector<Text> existing;  // the names that exist exactly as typed
  Mode mode;
  // name is in capitals and typed keeps the case given; exact tells that the name was found just
  // as typed.
  GivenName file;
  Text shownName;
  // In capitals even where the file name was taken exactly as typed.
  Text userName;
};

TEST(ModeChoice, ANameAsTypedComesBeforeTheRules) {
  // Each pair of rows gives the same kind of arguments with and without the file existing.
  // "trail.txt " and "+John" join to "trail.txt  +John": by the rules the file name keeps both
  // blanks, while the shown name drops the joining one. If "trail.txt " exists, the joining blank
  // is left out of the file name too. A lone "+" followed by "John" leaves the blank at the front
  // of the user name.
  const ChoiceCase cases[] = {
      {"Empty", {}, {}, Mode::usage, {}, "", ""},
      {"BlanksOnly", {"  "}, {}, Mode::usage, {}, "", ""},
      {"ABlankFileCalledSo", {" "}, {" "}, Mode::quote, {"", " ", true}, " ", ""},
      {"Exact",
       {" lead.txt"},
       {" lead.txt"},
       Mode::quote,
       {"LEAD.TXT", " lead.txt", true},
       " lead.txt",
       ""},
      {"ByTheRules", {" lead.txt"}, {}, Mode::quote, {"LEAD.TXT", "lead.txt"}, " lead.txt", ""},
      {"ExactWithAPlus",
       {"notes+draft.msg"},
       {"notes+draft.msg"},
       Mode::quote,
       {"NOTES+DRAFT.MSG", "notes+draft.msg", true},
       "notes+draft.msg",
       ""},
      {"PlusOfTheRules",
       {"notes+draft.msg"},
       {},
       Mode::stamp,
       {"NOTES", "notes"},
       "notes",
       "DRAFT.MSG"},
      {"ExactStamp",
       {"trail.txt ", "+John", "Smith"},
       {"trail.txt "},
       Mode::stamp,
       {"TRAIL.TXT ", "trail.txt ", true},
       "trail.txt ",
       "JOHN SMITH"},
      {"ExactStampOfTwoArguments",
       {"my", "reply", "+Ann"},
       {"my reply"},
       Mode::stamp,
       {"MY REPLY", "my reply", true},
       "my reply",
       "ANN"},
      {"StampByTheRules",
       {"trail.txt ", "+John"},
       {},
       Mode::stamp,
       {"TRAIL.TXT  ", "trail.txt  "},
       "trail.txt ",
       "JOHN"},
      {"StampWithTheNameAfterABlank",
       {"reply.msg", "+", "John"},
       {},
       Mode::stamp,
       {"REPLY.MSG ", "reply.msg "},
       "reply.msg",
       " JOHN"},
      // Two arguments that exist each: not one name, so the rules decide.
      {"TwoExistingNames",
       {"a.msg", "b.msg"},
       {"a.msg", "b.msg"},
       Mode::quote,
       {"A.MSG B.MSG", "a.msg b.msg"},
       "a.msg b.msg",
       ""},
      {"EmptyFileName", {"+me"}, {}, Mode::stamp, {"", ""}, "", "ME"},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Takes the place of the disk and compares exactly, case included, so "Trail.txt" would not
    // match "trail.txt".
    const auto exists = [&c](const Text& name) {
      return std::find(c.existing.begin(), c.existing.end(), name) != c.existing.end();
    };
    const ModeChoice choice = chooseMode(c.args, exists);
    EXPECT_EQ(choice.mode, c.mode);
    EXPECT_EQ(choice.file.name, c.file.name);
    EXPECT_EQ(choice.file.typed, c.file.typed);
    EXPECT_EQ(choice.file.exact, c.file.exact);
    EXPECT_EQ(choice.shownName, c.shownName);
    EXPECT_EQ(choice.userName, c.userName);
  }
}

}  // namespace
}  // namespace kelvndr
