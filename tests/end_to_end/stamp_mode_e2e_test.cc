// Stamp mode end to end: the bytes appended to real files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>

#include "expected_texts.h"
#include "run_program.h"

namespace kelvndr::testing {
namespace {

// Runs the program in a fresh temporary directory with a file name and a "+name" argument, then
// compares the resulting files byte for byte with the stamp that is due. stampsIn cuts the
// appended bytes into Stamp values, and stampLineFor rebuilds the expected line around the date
// and time found there, so the text checks don't depend on the clock. Two parameterised suites
// cover accepted and refused command lines. Single tests cover files that already have content.
// The last test checks the clock itself, which needs the same time zone in the test process and in
// the run.
const std::string progress = "Adding Your Name and the Date and Time Stamp....";

// The stamp line for a name, with the date and time as the run wrote them.
struct Stamp {
  // Keeps the leading blanks but not the line ends, so comparing it also checks the centring.
  std::string line;
  std::string date;
  std::string time;
};

// Splits what stamp mode appended into its stamp lines, checking the
// empty line before each.
std::vector<Stamp> stampsIn(const std::string& appended) {
  std::vector<Stamp> stamps;
  // Group 1 is the whole line, groups 2 and 3 the date and time. The dot matches neither CR nor
  // LF, so one match cannot run across two stamps.
  static const std::regex stampLine(
      "\r\n( *\xae\xae Written by .* on (\\d\\d-\\d\\d-\\d{4}) at (\\d\\d:\\d\\d:\\d\\d) "
      "\xaf\xaf)\r\n");
  auto begin = std::sregex_iterator(appended.begin(), appended.end(), stampLine);
  std::size_t expectedAt = 0;
  for (auto match = begin; match != std::sregex_iterator(); ++match) {
    // Each match must start where the one before ended, the first at 0; stray bytes in front of or
    // between stamps fail here. Empty input passes with no stamps, so callers check the count
    // themselves.
    EXPECT_EQ(static_cast<std::size_t>(match->position()), expectedAt);
    expectedAt = static_cast<std::size_t>(match->position() + match->length());
    stamps.push_back({(*match)[1], (*match)[2], (*match)[3]});
  }
  EXPECT_EQ(expectedAt, appended.size()) << "bytes after the last stamp";
  return stamps;
}

std::string stampLineFor(const std::string& name, const Stamp& written, int leadingBlanks) {
  return std::string(static_cast<std::size_t>(leadingBlanks), ' ') + "\xae\xae Written by " + name +
         " on " + written.date + " at " + written.time + " \xaf\xaf";
}

struct NameCase {
  const char* testName;
  std::vector<std::string> args;
  const char* fileName;  // the file that receives the stamp
  const char* userName;  // as the stamp shows it
  // Centring on 80 columns: the line without its name is 43 characters, so this is (80 - 43 - name
  // length) / 2, rounded down. JOHN SMITH gives 27 / 2 = 13, an empty name 37 / 2 = 18.
  int leadingBlanks;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NameCase; failures then show the case name.
void PrintTo(const NameCase& c, std::ostream* out) {
  *out << c.testName;
}

class StampNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(StampNames, AppendsAnEmptyLineAndTheCentredStamp) {
  const NameCase& c = GetParam();
  TempDir dir;
  const ProgramRun run = runKelvndr({.args = c.args, .directory = dir.path()});
  EXPECT_EQ(run.output, progress);
  EXPECT_EQ(run.exitStatus, 0);
  // The directory started empty, so this proves that the run created just this one file, with the
  // name's case as typed.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{c.fileName});

  const std::vector<Stamp> stamps = stampsIn(readFile(dir.file(c.fileName)));
  // Must be fatal: the next line indexes the first stamp.
  ASSERT_EQ(stamps.size(), 1u);
  EXPECT_EQ(stamps[0].line, stampLineFor(c.userName, stamps[0], c.leadingBlanks));
}

const NameCase nameCases[] = {
    {"NameWithABlank", {"REPLY.MSG", "+JOHN SMITH"}, "REPLY.MSG", "JOHN SMITH", 13},
    {"LowerCaseNameIsUpperCased", {"REPLY.MSG", "+john", "smith"}, "REPLY.MSG", "JOHN SMITH", 13},
    // The file name is all before the '+', its trailing blanks aside.
    {"NoBlankBeforeThePlus", {"REPLY.MSG+JOHN"}, "REPLY.MSG", "JOHN", 16},
    {"TwoBlanksBeforeThePlus", {"REPLY.MSG  +JOHN"}, "REPLY.MSG", "JOHN", 16},
    {"OneCharacterBeforeThePlus", {"X+JOHN"}, "X", "JOHN", 16},
    {"LeadingBlankInTheName", {"REPLY.MSG", "+", "JOHN"}, "REPLY.MSG", " JOHN", 16},
    {"LongNameCutTo29",
     {"REPLY.MSG", "+ABCDEFGHIJKLMNOPQRSTUVWXYZ123456789"},
     "REPLY.MSG",
     "ABCDEFGHIJKLMNOPQRSTUVWXYZ123",
     4},
    {"EmptyName", {"REPLY.MSG", "+"}, "REPLY.MSG", "", 18},
    {"CreatedInTheCaseTyped", {"Reply.msg", "+Ann"}, "Reply.msg", "ANN", 17},
    {"SecondPlusBelongsToTheName", {"R.MSG", "+A+B"}, "R.MSG", "A+B", 17},
};

INSTANTIATE_TEST_SUITE_P(CommandLines, StampNames, ::testing::ValuesIn(nameCases),
                         [](const auto& p) { return std::string(p.param.testName); });

struct RefusedCase {
  const char* name;
  std::vector<std::string> args;
  int number;
};
void PrintTo(const RefusedCase& c, std::ostream* out) {
  *out << c.name;
}

class StampRefused : public ::testing::TestWithParam<RefusedCase> {};

// Refused before any file is touched: the report, its number as the exit
// status, nothing created.
TEST_P(StampRefused, ReportsTheNumberAndTouchesNothing) {
  const RefusedCase& c = GetParam();
  TempDir dir;
  const ProgramRun run = runKelvndr({.args = c.args, .directory = dir.path()});
  EXPECT_EQ(run.output, reportOnly(c.number));
  EXPECT_EQ(run.exitStatus, c.number);
  EXPECT_TRUE(dir.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, StampRefused,
    ::testing::Values(RefusedCase{"PlusFirstIsAnEmptyName", {"+JOHN"}, 52},
                      RefusedCase{"BlanksThenPlusIsAnEmptyName", {"  +JOHN"}, 52},
                      RefusedCase{
                          "MissingDirectoryIsSeventySix", {"nodir/reply.msg", "+JOHN"}, 76}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(StampMode, TwoRunsAddFourLines) {
  TempDir dir;
  writeFile(dir.file("reply.msg"), "Thanks, see you Saturday.\r\n");
  runKelvndr({.args = {"reply.msg", "+JOHN"}, .directory = dir.path()});
  runKelvndr({.args = {"reply.msg", "+JOHN"}, .directory = dir.path()});
  const std::string bytes = readFile(dir.file("reply.msg"));
  const std::string before = "Thanks, see you Saturday.\r\n";
  // Fatal because substr below throws when the file is shorter than the old text.
  ASSERT_EQ(bytes.substr(0, before.size()), before);
  const std::vector<Stamp> stamps = stampsIn(bytes.substr(before.size()));
  ASSERT_EQ(stamps.size(), 2u);
  for (const Stamp& s : stamps) EXPECT_EQ(s.line, stampLineFor("JOHN", s, 16));
}

TEST(StampMode, EndOfFileByteIsOverwritten) {
  TempDir dir;
  // The 0x1a stands at offset 6. Were it kept, the first stamp would match at position 1 of the
  // remainder, and stampsIn would report it.
  writeFile(dir.file("reply.msg"), "Text\r\n\x1a");
  runKelvndr({.args = {"reply.msg", "+JOHN"}, .directory = dir.path()});
  const std::string bytes = readFile(dir.file("reply.msg"));
  ASSERT_EQ(bytes.substr(0, 6), "Text\r\n");
  EXPECT_EQ(stampsIn(bytes.substr(6)).size(), 1u);
}

// Here the CR LF that opens the stamp only ends "Text", so no empty line shows between them.
TEST(StampMode, LastLineWithoutLineEndIsFollowedDirectly) {
  TempDir dir;
  writeFile(dir.file("reply.msg"), "Text");
  runKelvndr({.args = {"reply.msg", "+JOHN"}, .directory = dir.path()});
  const std::string bytes = readFile(dir.file("reply.msg"));
  ASSERT_EQ(bytes.substr(0, 4), "Text");
  EXPECT_EQ(stampsIn(bytes.substr(4)).size(), 1u);
}

// Reads MM-DD-YYYY and HH:MM:SS in the time zone of the test process, so a ZoneForTest must be
// alive during the call. "12-31-1999" becomes tm_mon 11, tm_mday 31, tm_year 99.
std::time_t parseLocal(const std::string& date, const std::string& time) {
  std::tm t{};
  t.tm_mon = std::stoi(date.substr(0, 2)) - 1;
  t.tm_mday = std::stoi(date.substr(3, 2));
  t.tm_year = std::stoi(date.substr(6, 4)) - 1900;
  t.tm_hour = std::stoi(time.substr(0, 2));
  t.tm_min = std::stoi(time.substr(3, 2));
  t.tm_sec = std::stoi(time.substr(6, 2));
  // Negative lets mktime work out whether daylight saving time applies.
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// Sets TZ for as long as it lives and puts the old value back, whatever
// the test's end.
class ZoneForTest {
 public:
  explicit ZoneForTest(const char* zone) {
    // Copied before setenv, which may invalidate the pointer getenv returned.
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneForTest() {
    if (old_.empty()) {
      unsetenv("TZ");
    } else {
      setenv("TZ", old_.c_str(), 1);
    }
    tzset();
  }
  // A copy's destructor would restore TZ a second time.
  ZoneForTest(const ZoneForTest&) = delete;
  ZoneForTest& operator=(const ZoneForTest&) = delete;

 private:
  std::string old_;
};

TEST(StampMode, DateAndTimeAreTheLocalClockAtTheRun) {
  // A zone far from UTC shows that the local time is used, TZ honoured.
  const ZoneForTest zone("Pacific/Kiritimati");
  TempDir dir;
  const std::time_t before = std::time(nullptr);
  runKelvndr({.args = {"reply.msg", "+JOHN"},
              .directory = dir.path(),
              .extraEnv = {"TZ=Pacific/Kiritimati"}});
  const std::time_t after = std::time(nullptr);
  const std::vector<Stamp> stamps = stampsIn(readFile(dir.file("reply.msg")));
  ASSERT_EQ(stamps.size(), 1u);
  const std::time_t stamped = parseLocal(stamps[0].date, stamps[0].time);
  // The zone is 14 hours ahead of UTC, so a stamp in UTC would read as 50400 seconds too early and
  // fail here.
  EXPECT_GE(stamped, before);
  EXPECT_LE(stamped, after + 1);  // rounded to the nearest second
}

}  // namespace
}  // namespace kelvndr::testing
