// The characters a name may hold, end to end: those Linux names hold like
// any others are quoted and stamped; a pattern, a control byte and a drive
// letter keep their numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "message_runs.h"

namespace kelvndr::testing {
namespace {

const char* const ordinaryNames[] = {"Report, final.MSG", "a;b=c.msg", "[draft].msg",
                                     "re:lunch.msg",      "a<b>c.msg", "a|b.msg",
                                     "say \"hi\".msg",    "notes:.msg"};

TEST(NameCharacters, OrdinaryCharactersAreQuotedAndStamped) {
  const std::string bytes = messageFile({"Hello."});
  const std::string quoted = rewriteOf(bytes).file;
  for (const char* name : ordinaryNames) {
    SCOPED_TRACE(name);
    TempDir dir;
    writeFile(dir.file(name), bytes);
    const ProgramRun quote = runKelvndr({.args = {name}, .input = "\r", .directory = dir.path()});
    EXPECT_EQ(quote.exitStatus, 0) << quote.output << quote.errors;
    EXPECT_EQ(readFile(dir.file(name)), quoted);
    EXPECT_EQ(quote.errors, "");
    const ProgramRun stamp = runKelvndr({.args = {name, "+ME"}, .directory = dir.path()});
    EXPECT_EQ(stamp.exitStatus, 0) << stamp.output << stamp.errors;
    EXPECT_EQ(readFile(dir.file(name)).substr(0, quoted.size()), quoted);
    EXPECT_NE(readFile(dir.file(name)).find(" Written by ME on "), std::string::npos);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{name});
  }
}

struct KeptCase {
  const char* name;
  int number;  // of the name when no file is called so
};

const KeptCase keptCases[] = {{"a*.msg", 64},    {"a?.msg", 64},  {"a\tb.msg", 64},
                              {"a\x1b.msg", 64}, {"1:x.msg", 64}, {"c:x.msg", 68}};

// A file called exactly so is that file: quoted and stamped.
TEST(NameCharacters, PatternsControlBytesAndDriveLettersOfAnExistingFileAreItsName) {
  const std::string bytes = messageFile({"Hello."});
  const std::string quoted = rewriteOf(bytes).file;
  for (const KeptCase& c : keptCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile(dir.file(c.name), bytes);
    const ProgramRun quote = runKelvndr({.args = {c.name}, .input = "\r", .directory = dir.path()});
    EXPECT_EQ(quote.exitStatus, 0) << quote.output << quote.errors;
    EXPECT_EQ(readFile(dir.file(c.name)), quoted);
    const ProgramRun stamp = runKelvndr({.args = {c.name, "+ME"}, .directory = dir.path()});
    EXPECT_EQ(stamp.exitStatus, 0) << stamp.output << stamp.errors;
    EXPECT_EQ(stampedNames(readFile(dir.file(c.name)).substr(quoted.size()), "\r\n"),
              std::vector<std::string>{"ME"});
    EXPECT_EQ(dir.entries(), std::vector<std::string>{c.name});
  }
}

// No file is called so: the name rules refuse the name, with its number.
TEST(NameCharacters, PatternsControlBytesAndDriveLettersKeepTheirNumbers) {
  for (const KeptCase& c : keptCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile(dir.file("other"), "text\r\n");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{c.name}, std::vector<std::string>{c.name, "+ME"}}) {
      const ProgramRun run = runKelvndr({.args = args, .input = "\r", .directory = dir.path()});
      EXPECT_EQ(run.exitStatus, c.number);
      EXPECT_EQ(run.output, reportOnly(c.number));
    }
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"other"});
    EXPECT_EQ(readFile(dir.file("other")), "text\r\n");
  }
}

}  // namespace
}  // namespace kelvndr::testing
