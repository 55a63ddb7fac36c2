// Names end to end: a name typed exactly as an existing file is called is
// that file, whatever it holds; a '+' within a path is part of the name;
// "--" ends the options. Every file of the folder is compared whole after
// the run, and nothing else may appear there.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

#include "message_runs.h"

namespace kelvndr::testing {
namespace {

// Each table row makes a folder of small files, runs the built program there with the row's
// arguments, and checks the exit status, the console output and the bytes of the files it made. A
// row fills in at most one expected outcome: a quoted file, a stamped file or a whole output. With
// none of them, the run must end in an error report and leave the files alone. A second test
// starts from empty folders and checks the error text and that nothing was created. `quoted`
// repeats body lines of `message` by hand, so the two must change together.
const std::string message = messageFile({"Hello all,", "Bye.", "Ann"});

// Its quoted form, line by line: ten lines read, the box holds 8 and 9.
const std::string quoted = marker + "\r\n" + headerIntros[0] + "\r\n" + headerIntros[1] + "\r\n" +
                           headerIntros[2] + "\r\n\r\n" + boxTop + "\r\nHello all,\r\nBye.\r\n" +
                           boxBottom + "\r\n";

// Rows use designated initializers, which must keep the order of the fields here. Fields with a
// default may be left out; an empty string then means that this outcome is not expected.
struct TypedNameCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  std::vector<std::string> files;  // each holds `message`; a '/' makes its folder first
  std::vector<std::string> args;
  // Also the error number in the expected report when a row sets no other outcome.
  int status;
  std::string quotedFile = {};   // the one file quoted
  // Upper-cased from what was typed, not from the name on disk: C++\M.MSG for the file c++/m.msg.
  // A leading blank is left out, a trailing one is kept.
  std::string shown = {};        // the name the console shows for it
  std::string stampedFile = {};  // the one file stamped
  std::string stampName = {};    // the name in its stamp
  std::string output = {};       // the whole output, where neither of the above tells it
};
// gtest finds this by argument-dependent lookup, so it must stay in the namespace of the struct.
// Without it a failure would print the raw bytes of the row.
void PrintTo(const TypedNameCase& c, std::ostream* os) {
  *os << c.name;
}

// Without a '/', find gives npos and substr returns the whole path: "c++/m.msg" gives "c++",
// "lead.txt" stays as it is.
std::string topEntryOf(const std::string& path) {
  return path.substr(0, path.find('/'));
}

// Holds no state, as each run makes its own folder. The instantiation prefix makes this suite
// Names/TypedNames, which keeps it apart from the plain TEST below that uses the same suite name
// without this fixture.
class TypedNames : public ::testing::TestWithParam<TypedNameCase> {};

TEST_P(TypedNames, NameTheFileAsTheyAreTyped) {
  const TypedNameCase& c = GetParam();
  TempDir dir;
  // A set, so that the names come out sorted and without duplicates for the comparison with the
  // folder's entries at the end.
  std::set<std::string> top;
  for (const std::string& file : c.files) {
    // Makes one level of folder, and makes it anew for each such file: a row with two files in one
    // folder would fail here, since mkdir refuses a folder that exists.
    if (const std::size_t slash = file.find('/'); slash != std::string::npos) {
      ASSERT_EQ(mkdir(dir.file(file.substr(0, slash)).c_str(), 0755), 0);
    }
    writeFile(dir.file(file), message);
    top.insert(topEntryOf(file));
  }
  // The "\r" is the Enter that answers the question of a quote run. It is supplied for stamps and
  // refusals too, so rows need not say which kind they are.
  const ProgramRun run = runKelvndr({.args = c.args, .input = "\r", .directory = dir.path()});
  EXPECT_EQ(run.exitStatus, c.status) << run.output << run.errors;

  // The order matters: a row's whole output is compared first, and the error report is expected
  // only when all three outcomes are empty.
  if (!c.output.empty()) {
    EXPECT_EQ(run.output, c.output);
  } else if (!c.quotedFile.empty()) {
    // The line break in front pins the name to the start of its line, so a leading blank shown by
    // mistake would fail. Both rows with " lead.txt" and "lead.txt" show LEAD.TXT; which of the
    // two was quoted is told only by the file contents below.
    EXPECT_NE(run.output.find("\r\n" + c.shown + " Is Ready To Be Quoted\r\n"), std::string::npos)
        << run.output;
  } else if (!c.stampedFile.empty()) {
    EXPECT_EQ(run.output, stampProgress);
  } else {
    EXPECT_EQ(run.output, reportOnly(c.status));
  }
  for (const std::string& file : c.files) {
    SCOPED_TRACE(file);
    const std::string after = readFile(dir.file(file));
    // An outcome left empty matches no file, as no row makes a file with an empty name. For a
    // refused row every file therefore reaches the last branch and must be unchanged.
    if (file == c.quotedFile) {
      EXPECT_EQ(after, quoted);
    } else if (file == c.stampedFile) {
      // Has to stop the test on a mismatch: if the file had become shorter than the message, the
      // substr below would throw.
      ASSERT_EQ(after.substr(0, message.size()), message);
      // Compares the names alone, because a stamp also holds the date and time of the run. A list
      // of one name also means that a second stamp fails.
      EXPECT_EQ(stampedNames(after.substr(message.size()), "\r\n"),
                std::vector<std::string>{c.stampName});
    } else {
      EXPECT_EQ(after, message);
    }
  }
  // Catches a temporary file left behind or a result written under another name. A file in a
  // folder counts by its folder, so "c++/m.msg" expects the entry "c++".
  EXPECT_EQ(dir.entries(), std::vector<std::string>(top.begin(), top.end()));
}

// Many rows come in pairs, with and without a file that has the typed name. With a file
// notes+draft.msg, that argument quotes it; with only notes there, the same argument splits at the
// '+' and stamps notes with DRAFT.MSG. Likewise back\slash.msg is quoted when it exists, and
// otherwise fails with 76, the number for a missing folder, though slash.msg lies in the folder.
// Rows of the second kind hold a near miss, such as stars.msg for star*.msg, to show that it is
// not touched by a refused name.
INSTANTIATE_TEST_SUITE_P(
    Names, TypedNames,
    ::testing::Values(
        // Blanks at either end.
        TypedNameCase{.name = "LeadingBlankBesideTheNameWithout",
                      .files = {" lead.txt", "lead.txt"},
                      .args = {" lead.txt"},
                      .status = 0,
                      .quotedFile = " lead.txt",
                      .shown = "LEAD.TXT"},
        TypedNameCase{.name = "TheNameWithoutBesideALeadingBlank",
                      .files = {" lead.txt", "lead.txt"},
                      .args = {"lead.txt"},
                      .status = 0,
                      .quotedFile = "lead.txt",
                      .shown = "LEAD.TXT"},
        TypedNameCase{.name = "LeadingBlankOfNoFileSkipped",
                      .files = {"lead.txt"},
                      .args = {" lead.txt"},
                      .status = 0,
                      .quotedFile = "lead.txt",
                      .shown = "LEAD.TXT"},
        TypedNameCase{.name = "TrailingBlank",
                      .files = {"trail.txt "},
                      .args = {"trail.txt "},
                      .status = 0,
                      .quotedFile = "trail.txt ",
                      .shown = "TRAIL.TXT "},
        TypedNameCase{.name = "TrailingBlankStamped",
                      .files = {"trail.txt "},
                      .args = {"trail.txt ", "+John"},
                      .status = 0,
                      .stampedFile = "trail.txt ",
                      .stampName = "JOHN"},
        TypedNameCase{.name = "TrailingBlankOfNoFileDropped",
                      .files = {"trail.txt"},
                      .args = {"trail.txt ", "+John"},
                      .status = 0,
                      .stampedFile = "trail.txt",
                      .stampName = "JOHN"},
        // Characters the name rules refuse, in the name of a file there.
        TypedNameCase{.name = "QuestionMark",
                      .files = {"why?.msg"},
                      .args = {"why?.msg"},
                      .status = 0,
                      .quotedFile = "why?.msg",
                      .shown = "WHY?.MSG"},
        TypedNameCase{.name = "Star",
                      .files = {"star*.msg"},
                      .args = {"star*.msg"},
                      .status = 0,
                      .quotedFile = "star*.msg",
                      .shown = "STAR*.MSG"},
        TypedNameCase{.name = "Backslash",
                      .files = {"back\\slash.msg"},
                      .args = {"back\\slash.msg"},
                      .status = 0,
                      .quotedFile = "back\\slash.msg",
                      .shown = "BACK\\SLASH.MSG"},
        TypedNameCase{.name = "DriveLetter",
                      .files = {"C:file.msg"},
                      .args = {"C:file.msg"},
                      .status = 0,
                      .quotedFile = "C:file.msg",
                      .shown = "C:FILE.MSG"},
        TypedNameCase{.name = "StarStamped",
                      .files = {"star*.msg"},
                      .args = {"star*.msg", "+John"},
                      .status = 0,
                      .stampedFile = "star*.msg",
                      .stampName = "JOHN"},
        // The same names with no file so called: the rules, as before.
        TypedNameCase{.name = "QuestionMarkOfNoFile",
                      .files = {"whyx.msg"},
                      .args = {"why?.msg"},
                      .status = 64},
        TypedNameCase{
            .name = "StarOfNoFile", .files = {"stars.msg"}, .args = {"star*.msg"}, .status = 64},
        TypedNameCase{.name = "BackslashOfNoFile",
                      .files = {"slash.msg"},
                      .args = {"back\\slash.msg"},
                      .status = 76},
        TypedNameCase{.name = "DriveLetterOfNoFile",
                      .files = {"file.msg"},
                      .args = {"C:file.msg"},
                      .status = 68},
        TypedNameCase{.name = "StarOfNoFileStamped",
                      .files = {"stars.msg"},
                      .args = {"star*.msg", "+John"},
                      .status = 64},
        // A '+' within a path.
        TypedNameCase{.name = "PlusInAFolder",
                      .files = {"c++/m.msg"},
                      .args = {"c++/m.msg"},
                      .status = 0,
                      .quotedFile = "c++/m.msg",
                      .shown = "C++/M.MSG"},
        TypedNameCase{.name = "PlusInAFolderStamped",
                      .files = {"c++/m.msg"},
                      .args = {"c++/m.msg", "+John"},
                      .status = 0,
                      .stampedFile = "c++/m.msg",
                      .stampName = "JOHN"},
        TypedNameCase{.name = "PlusInAFolderTypedInAnotherCase",
                      .files = {"c++/m.msg"},
                      .args = {"C++/M.MSG"},
                      .status = 0,
                      .quotedFile = "c++/m.msg",
                      .shown = "C++/M.MSG"},
        TypedNameCase{.name = "PlusInAFolderWithABackslash",
                      .files = {"c++/m.msg"},
                      .args = {"C++\\M.MSG"},
                      .status = 0,
                      .quotedFile = "c++/m.msg",
                      .shown = "C++\\M.MSG"},
        TypedNameCase{.name = "PlusInAName",
                      .files = {"notes+draft.msg"},
                      .args = {"notes+draft.msg"},
                      .status = 0,
                      .quotedFile = "notes+draft.msg",
                      .shown = "NOTES+DRAFT.MSG"},
        TypedNameCase{.name = "PlusInANameStamped",
                      .files = {"notes+draft.msg"},
                      .args = {"notes+draft.msg", "+John"},
                      .status = 0,
                      .stampedFile = "notes+draft.msg",
                      .stampName = "JOHN"},
        TypedNameCase{.name = "PlusInTheNameOfNoFileStamps",
                      .files = {"notes"},
                      .args = {"notes+draft.msg"},
                      .status = 0,
                      .stampedFile = "notes",
                      .stampName = "DRAFT.MSG"},
        TypedNameCase{.name = "StampNameWithASlash",
                      .files = {"reply.msg"},
                      .args = {"reply.msg", "+John/Jane"},
                      .status = 0,
                      .stampedFile = "reply.msg",
                      .stampName = "JOHN/JANE"},
        TypedNameCase{.name = "PlusRightAfterTheName",
                      .files = {"reply.msg"},
                      .args = {"reply.msg+John"},
                      .status = 0,
                      .stampedFile = "reply.msg",
                      .stampName = "JOHN"},
        // No stamp's '+': the file reply.msg+John/Jane is looked for.
        TypedNameCase{.name = "PlusFollowedByAPath",
                      .files = {"reply.msg"},
                      .args = {"reply.msg+John/Jane"},
                      .status = 76},
        // "--" ends the options.
        TypedNameCase{.name = "DashDashThenAName",
                      .files = {"m.msg"},
                      .args = {"--", "m.msg"},
                      .status = 0,
                      .quotedFile = "m.msg",
                      .shown = "M.MSG"},
        TypedNameCase{.name = "DashDashThenAStamp",
                      .files = {"m.msg"},
                      .args = {"--", "m.msg", "+John"},
                      .status = 0,
                      .stampedFile = "m.msg",
                      .stampName = "JOHN"},
        TypedNameCase{.name = "DashDashAlone",
                      .files = {"m.msg"},
                      .args = {"--"},
                      .status = 0,
                      .output = usageText},
        TypedNameCase{.name = "DashDashThenAFileCalledSo",
                      .files = {"--"},
                      .args = {"--", "--"},
                      .status = 0,
                      .quotedFile = "--",
                      .shown = "--"},
        // The option wins over a file that has its name, unless after "--".
        TypedNameCase{.name = "FileCalledHelp",
                      .files = {"--help"},
                      .args = {"--help"},
                      .status = 0,
                      .output = helpText},
        TypedNameCase{.name = "FileCalledHelpAfterDashDash",
                      .files = {"--help"},
                      .args = {"--", "--help"},
                      .status = 0,
                      .quotedFile = "--help",
                      .shown = "--HELP"}),
    [](const auto& param) { return std::string(param.param.name); });

struct ShownNameCase {
  std::vector<std::string> args;
  // The whole of standard error, with its line end.
  std::string line;
};

// The diagnostic names the file as it was typed, blanks and all, where the
// rules trim it to look it up.
TEST(TypedNames, TheDiagnosticShowsTheNameAsTyped) {
  // The number depends on what is missing: 53 for a file in a folder that exists, 76 when the
  // folder gone is not there. Quotation marks appear where the typed name has a blank at either
  // end. In the last row the '+' starts a stamp, so the name shown stops before it.
  const ShownNameCase cases[] = {
      {{"gone.txt "}, "kelvndr: 'gone.txt ': No such file or directory (error 53)\n"},
      {{" gone.txt"}, "kelvndr: ' gone.txt': No such file or directory (error 53)\n"},
      {{"gone/x.msg ", "+John"}, "kelvndr: 'gone/x.msg ': No such file or directory (error 76)\n"},
      {{"gone/x.msg+John"}, "kelvndr: gone/x.msg: No such file or directory (error 76)\n"},
  };
  for (const ShownNameCase& c : cases) {
    SCOPED_TRACE(c.line);
    // A new empty folder for each case, so that neither the typed nor the trimmed name can be
    // found.
    TempDir dir;
    const ProgramRun run = runKelvndr({.args = c.args, .directory = dir.path()});
    EXPECT_EQ(run.errors, c.line);
    // The rows with +John matter most here: a stamp may create its file, but it must not create
    // the missing folder.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace kelvndr::testing
