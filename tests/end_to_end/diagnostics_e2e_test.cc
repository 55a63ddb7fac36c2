// The diagnostic line on standard error, end to end: the file as typed,
// quoted, and the host's cause or the number's meaning; the report on
// standard output stays as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "expected_texts.h"
#include "fault_support.h"
#include "run_program.h"

namespace kelvndr::testing {
namespace {

// One failing command line. The number is used twice, as the exit status and in the report on
// standard output, so the two cannot drift apart in a case.
struct DiagnosticCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> env;
  int number;
  // Compared whole, with its line feed, so a second line or a missing end fails the test.
  std::string line;  // what standard error holds
};
// GoogleTest finds this by the argument's namespace, so it has to stay beside the type. Without it
// a failure would show the case as raw bytes.
void PrintTo(const DiagnosticCase& c, std::ostream* os) {
  *os << c.name;
}

class Diagnostic : public ::testing::TestWithParam<DiagnosticCase> {};

TEST_P(Diagnostic, NamesTheFileAndTheCauseOnStandardError) {
  const DiagnosticCase& c = GetParam();
  TempDir dir;
  // The directory is made for all cases although only some name it, so the check of the entries at
  // the end is the same for each.
  ASSERT_EQ(mkdir(dir.file("adir").c_str(), 0755), 0);
  const ProgramRun run = runKelvndr({.args = c.args, .directory = dir.path(), .extraEnv = c.env});
  EXPECT_EQ(run.exitStatus, c.number);
  // Standard output is compared whole too: the diagnostic must not show up there.
  EXPECT_EQ(run.output, reportOnly(c.number));
  EXPECT_EQ(run.errors, c.line);
  // A terminal would act on a raw ESC taken from a file name. The comparison above implies this
  // for the lines listed; here the rule is stated for any case added later.
  EXPECT_EQ(run.errors.find('\x1b'), std::string::npos);
  // A failed run creates nothing, so the missing names are still missing afterwards.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"adir"});
}

// Names with nothing special stand bare; others are quoted as a shell would read them, with
// unprintable bytes in octal: 0x1b becomes \033. The bytes 0xc2 0x9b are valid UTF-8 but encode a
// control character, so they are escaped even in a UTF-8 locale, while 0xc3 0xa9 is a letter there
// and is escaped only in the C locale. Some literals are split because a hex escape would
// otherwise swallow the digits or letters after it.
INSTANTIATE_TEST_SUITE_P(
    Failures, Diagnostic,
    ::testing::Values(
        DiagnosticCase{"MissingFile",
                       {"none.msg"},
                       {},
                       53,
                       "kelvndr: none.msg: No such file or directory (error 53)\n"},
        DiagnosticCase{"MissingFolder",
                       {"nodir/x.msg"},
                       {},
                       76,
                       "kelvndr: nodir/x.msg: No such file or directory (error 76)\n"},
        DiagnosticCase{"Directory", {"adir"}, {}, 75, "kelvndr: adir: Is a directory (error 75)\n"},
        DiagnosticCase{"StampOnADirectory",
                       {"adir", "+me"},
                       {},
                       75,
                       "kelvndr: adir: Is a directory (error 75)\n"},
        // Two names that the shell expanded from one pattern.
        DiagnosticCase{"TwoNames",
                       {"A.MSG", "B.MSG"},
                       {},
                       53,
                       "kelvndr: 'A.MSG B.MSG': No such file or directory (error 53)\n"},
        DiagnosticCase{
            "Pattern", {"x*.msg"}, {}, 64, "kelvndr: 'x*.msg': Bad file name (error 64)\n"},
        // Where a file is wanted.
        DiagnosticCase{
            "Device", {"/dev/null"}, {}, 68, "kelvndr: /dev/null: not a regular file (error 68)\n"},
        DiagnosticCase{"StampOnADevice",
                       {"/dev/null", "+me"},
                       {},
                       68,
                       "kelvndr: /dev/null: not a regular file (error 68)\n"},
        DiagnosticCase{"DriveLetter",
                       {"a:x.msg"},
                       {},
                       68,
                       "kelvndr: a:x.msg: Device unavailable (error 68)\n"},
        DiagnosticCase{"EscapeSequence",
                       {"a\x1b[31mb.msg"},
                       {},
                       64,
                       "kelvndr: 'a'$'\\033''[31mb.msg': Bad file name (error 64)\n"},
        DiagnosticCase{
            "C1Control",
            {"a\xc2\x9b"
             "31mb.msg"},
            {"LC_ALL=C.UTF-8"},
            53,
            "kelvndr: 'a'$'\\302\\233''31mb.msg': No such file or directory (error 53)\n"},
        DiagnosticCase{"Delete",
                       {"a\x7f"
                        "b.msg"},
                       {},
                       53,
                       "kelvndr: 'a'$'\\177''b.msg': No such file or directory (error 53)\n"},
        DiagnosticCase{"TildeFirst",
                       {"~x.msg"},
                       {},
                       53,
                       "kelvndr: '~x.msg': No such file or directory (error 53)\n"},
        DiagnosticCase{"Utf8NameInAUtf8Locale",
                       {"caf\xc3\xa9.msg"},
                       {"LC_ALL=C.UTF-8"},
                       53,
                       "kelvndr: caf\xc3\xa9.msg: No such file or directory (error 53)\n"},
        DiagnosticCase{"Utf8NameInTheCLocale",
                       {"caf\xc3\xa9.msg"},
                       {"LC_ALL=C"},
                       53,
                       "kelvndr: 'caf'$'\\303\\251''.msg': No such file or directory (error 53)\n"},
        DiagnosticCase{"SingleQuote",
                       {"it's.msg"},
                       {},
                       53,
                       "kelvndr: \"it's.msg\": No such file or directory (error 53)\n"},
        DiagnosticCase{"SingleQuoteAndDollar",
                       {"it's $5.msg"},
                       {},
                       53,
                       "kelvndr: 'it'\\''s $5.msg': No such file or directory (error 53)\n"},
        // A stamp with no file before its +: the empty name, as coreutils
        // shows it.
        DiagnosticCase{
            "EmptyName", {"+me"}, {}, 52, "kelvndr: '': Bad file name or number (error 52)\n"}),
    CaseName());

// A quoted name pasted back into a shell (bash, for $'...') gives the same
// bytes.
TEST(Diagnostic, AQuotedNameGivesTheSameNameBackInAShell) {
  // The four names call for different forms of quoting: a space, a control character, a single
  // quote beside a dollar sign, and both kinds of quotation mark together.
  for (const std::string name : {"Report, final.MSG", "a\x1b[2Jb", "it's $5", "\"q\" 'x'"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    const ProgramRun run = runKelvndr({.args = {name}, .directory = dir.path()});
    const std::string prefix = "kelvndr: ";
    // The last ": " is the one before the cause, so a colon and a space inside a name would not
    // cut it short. This holds as long as the cause itself has no ": " in it.
    const std::size_t end = run.errors.rfind(": ");
    // With a start position of 0, rfind looks at the beginning only, so this tests for a prefix.
    // The 9 characters of "kelvndr: " are then skipped to reach the quoted name.
    ASSERT_EQ(run.errors.rfind(prefix, 0), 0u) << run.errors;
    const std::string quoted = run.errors.substr(prefix.size(), end - prefix.size());
    // The quoted name goes into a script file so that only bash interprets it; on the command line
    // the shell behind system() would read it first. printf %s adds no line feed, which lets the
    // result be compared with the name exactly.
    writeFile(dir.file("echo.sh"), "printf %s " + quoted + " >" + dir.file("pasted"));
    ASSERT_EQ(system(("bash " + dir.file("echo.sh")).c_str()), 0) << quoted;
    EXPECT_EQ(readFile(dir.file("pasted")), name);
  }
}

// Like DiagnosticCase but without an environment; these cases share one directory whose files are
// prepared beforehand.
struct ConditionCase {
  const char* name;
  std::vector<std::string> args;
  int number;
  std::string line;
};

// Conditions that the number's meaning does not name are named: a line too
// long, more text than the line store holds, a FIFO where a file is wanted.
TEST(Diagnostic, NamesTheConditionWhereTheNumberDoesNot) {
  TempDir dir;
  // 32767 characters is one more than the longest line allowed, 32766.
  const std::string longLine = std::string(32767, 'a') + "\r\n";
  writeFile(dir.file("long.msg"), longLine);
  writeFile(dir.file("big.msg"), "first\r\n");
  // truncate lengthens the file to 200 MiB with zero bytes. On most file systems these take up no
  // disk space, so the test stays cheap.
  ASSERT_EQ(truncate(dir.file("big.msg").c_str(), 200L << 20), 0);
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here. A program
  // that opened it without precaution would hang instead of reporting 68.
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  // Opening a socket fails (ENXIO): the host's cause would say "No such
  // device or address".
  const int socketFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(socketFd, 0);
  // Zeroed so that the path ends in a NUL: std::string::copy below adds none.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = dir.file("socket");
  // Strictly less, to leave room for that NUL.
  ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
  socketPath.copy(address.sun_path, socketPath.size());
  // bind alone creates the socket's entry in the directory; nothing needs to listen on it.
  ASSERT_EQ(bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  const ConditionCase cases[] = {
      {"LongLine",
       {"long.msg"},
       5,
       "kelvndr: long.msg: a line longer than 32766 characters (error 5)\n"},
      {"LargeFile",
       {"big.msg"},
       14,
       "kelvndr: big.msg: more text than the line store holds (error 14)\n"},
      {"Fifo", {"fifo"}, 68, "kelvndr: fifo: not a regular file (error 68)\n"},
      {"StampOnAFifo", {"fifo", "+me"}, 68, "kelvndr: fifo: not a regular file (error 68)\n"},
      {"Socket", {"socket"}, 68, "kelvndr: socket: not a regular file (error 68)\n"},
      {"StampOnASocket", {"socket", "+me"}, 68, "kelvndr: socket: not a regular file (error 68)\n"},
  };
  for (const ConditionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // An answer is supplied to each run, so one that got as far as asking would not fail merely
    // for want of input.
    const ProgramRun run = runKelvndr({.args = c.args, .input = "\r", .directory = dir.path()});
    EXPECT_EQ(run.exitStatus, c.number);
    // Only the end is compared, since a run may have printed something before it met the
    // condition.
    EXPECT_TRUE(endsWith(run.output, errorReport(c.number))) << run.output;
    EXPECT_EQ(run.errors, c.line);
  }
  // Closing the socket does not remove its name, so "socket" is still among the entries below.
  close(socketFd);
  EXPECT_EQ(readFile(dir.file("long.msg")), longLine);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"big.msg", "fifo", "long.msg", "socket"}));
}

TEST(Diagnostic, AFullDiskGivesTheHostsCause) {
  REQUIRE_ROOT();
  // An optional, so that the disk can be set up inside the try block and still be there after it.
  // If that fails, the test is skipped, not failed.
  std::optional<SmallDisk> mounted;
  try {
    // 256 << 10 is 262144 bytes, 256 KiB.
    mounted.emplace(256 << 10);
  } catch (const std::runtime_error& e) {
    GTEST_SKIP() << e.what();
  }
  SmallDisk& disk = *mounted;
  const std::string bytes = message(3000, 60);
  writeFile(disk.file("MSG.TXT"), bytes);
  // The disk is filled only after the message is on it; the other way round the message itself
  // would not fit.
  disk.leaveFree(0);
  const ProgramRun run =
      runKelvndr({.args = {"MSG.TXT"}, .input = "\r", .directory = disk.directory()});
  EXPECT_EQ(run.exitStatus, 61);
  EXPECT_TRUE(endsWith(run.output, "\r\n" + errorReport(61))) << run.output;
  // The program's name begins the diagnostic line, so finding it here would mean that the line
  // went to the wrong stream.
  EXPECT_EQ(run.output.find("kelvndr"), std::string::npos);
  EXPECT_EQ(run.errors, "kelvndr: MSG.TXT: No space left on device (error 61)\n");
  // Running out of space during the rewrite must leave the original message whole.
  EXPECT_EQ(readFile(disk.file("MSG.TXT")), bytes);
}

TEST(Diagnostic, ALockNotHadTellsHowLongItWaited) {
  TempDir dir;
  writeFile(dir.file("REPLY.MSG"), "text\r\n");
  // The lock is held until the close after the run, so the program can only wait out its limit.
  const int held = open(dir.file("REPLY.MSG").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  const ProgramRun run = runKelvndr({.args = {"REPLY.MSG", "+ME"},
                                     .directory = dir.path(),
                                     .program = KELVNDR_SHORT_LOCK_BINARY});
  close(held);
  EXPECT_EQ(run.exitStatus, 70);
  EXPECT_EQ(run.output, reportOnly(70));
  // Standard error is no terminal: no word while waiting.
  EXPECT_EQ(run.errors, "kelvndr: REPLY.MSG: Waited 1.5 s for another run (error 70)\n");
  EXPECT_EQ(readFile(dir.file("REPLY.MSG")), "text\r\n");
}

// A message that another program changed while the question was asked.
TEST(Diagnostic, AMessageChangedMeanwhileSaysSo) {
  TempDir dir;
  const std::string bytes = messageFile({"Hello."});
  writeFile(dir.file("MSG.TXT"), bytes);
  // Standard error goes to a file of its own, which is read after the run has ended.
  RunningProgram quote(
      {.args = {"MSG.TXT"}, .directory = dir.path(), .errorPath = dir.file("errors")});
  ASSERT_TRUE(quote.waitForOutput(question)) << quote.output();
  // The change comes after the question and before the answer. The extra line changes the length
  // as well as the content.
  writeFile(dir.file("MSG.TXT"), bytes + "More.\r\n");
  quote.sendInput("\r");
  const ProgramRun run = quote.finish();
  EXPECT_EQ(run.exitStatus, 70);
  EXPECT_TRUE(endsWith(run.output, "\r\n" + errorReport(70))) << run.output;
  EXPECT_EQ(readFile(dir.file("errors")),
            "kelvndr: MSG.TXT: Changed by another program while the question was asked "
            "(error 70)\n");
  // The other program's text wins: the quote gives up its rewrite and keeps the added line.
  EXPECT_EQ(readFile(dir.file("MSG.TXT")), bytes + "More.\r\n");
}

// Standard output on a terminal whose other side is gone: every write fails
// with EIO. The fault is the console's, so no file is named; the failure it
// interrupted comes first.
TEST(Diagnostic, AConsoleFaultNamesNoFile) {
  TempDir dir;
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  // With the master closed, writes to the slave fail, while the slave itself remains a valid
  // descriptor to hand to both runs. It is closed only after the second.
  close(master);
  // Asking for the version involves no message file, so the console fault is the only one and
  // gives the only line.
  const ProgramRun version = runKelvndr({.args = {"--version"}, .outputFd = slave});
  EXPECT_EQ(version.exitStatus, 57);
  EXPECT_EQ(version.errors, "kelvndr: Input/output error (error 57)\n");
  const ProgramRun missing =
      runKelvndr({.args = {"NONE.MSG"}, .directory = dir.path(), .outputFd = slave});
  close(slave);
  // The status is that of the later fault: the missing file alone would give 53, but its report
  // could not be written, so the run ends with 57.
  EXPECT_EQ(missing.exitStatus, 57);
  EXPECT_EQ(missing.errors,
            "kelvndr: NONE.MSG: No such file or directory (error 53)\n"
            "kelvndr: Input/output error (error 57)\n");
}

}  // namespace
}  // namespace kelvndr::testing
