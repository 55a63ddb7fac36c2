// Quote mode on a real pseudo-terminal: the question, the keys it ignores,
// and the message file and terminal after each way out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "expected_texts.h"
#include "message_runs.h"
#include "pty_session.h"
#include "run_program.h"

namespace kelvndr::testing {
namespace {

const std::string program = KELVNDR_BINARY;

// The program sleeps between tries for a lock: it is past its question.
bool sleepsBetweenTriesForALock(pid_t pid) {
  std::ifstream calls("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  calls >> number;
  return number == SYS_nanosleep || number == SYS_clock_nanosleep;
}

class QuoteOnTerminal : public ::testing::Test {
 protected:
  void SetUp() override { writeFile(dir.file("msg.txt"), sampleMessage()); }
  PtyOptions options(std::string typedAhead = "") {
    PtyOptions o;
    o.args = {"msg.txt"};
    o.directory = dir.path();
    o.typedAhead = std::move(typedAhead);
    return o;
  }
  TempDir dir;
};

TEST_F(QuoteOnTerminal, OtherKeysAreIgnoredAndEscLeavesTheFileAlone) {
  PtySession session(program, options());
  ASSERT_TRUE(session.waitForOutput(question)) << session.output();
  // Letters, the space bar, Tab, an arrow, F1, F11 and Ctrl-Up (whole key
  // sequences without a key text). (Ctrl-C and Ctrl-Z have their own tests:
  // they end and stop the program; Alt-X is Esc and X, which ends it too.)
  for (const char* key : {"a", " ", "\t", "\x1b[A", "\x1bOP", "\x1b[23~", "\x1b[1;5A"}) {
    session.type(key);
  }
  EXPECT_FALSE(session.waitForOutput("Writing", 300)) << "a key other than Enter went on";
  EXPECT_EQ(session.waitForExit(100), -1) << "a key other than Esc ended the program";
  session.type("\x1b");
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_EQ(readFile(dir.file("msg.txt")), sampleMessage());
  EXPECT_TRUE(sameSettings(session.settings(), session.settingsAtStart()));
}

TEST_F(QuoteOnTerminal, EnterRewritesTheFileAsWithRedirectedInput) {
  PtySession session(program, options());
  ASSERT_TRUE(session.waitForOutput(question)) << session.output();
  session.type("\r");
  ASSERT_TRUE(session.waitForOutput("Writing Message Information ")) << session.output();
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_EQ(readFile(dir.file("msg.txt")), quotedForm(sampleMessage()));
  EXPECT_TRUE(sameSettings(session.settings(), session.settingsAtStart()));
  // The banner is shown in UTF-8, in colour 7 on 0, which are the
  // terminal's own colours, and those are put back at the end.
  EXPECT_NE(session.output().find("\xe2\x96\x90\xe2\x96\x92\xe2\x96\x8c Kelvander 1.0 "),
            std::string::npos);
  EXPECT_EQ(session.output().find("\xde\xb1\xdd"), std::string::npos) << "raw bytes shown";
  EXPECT_TRUE(session.output().starts_with("\x1b[0m\r\r\n")) << session.output();
  EXPECT_EQ(session.output().find("40m"), std::string::npos) << "a black background forced";
  EXPECT_EQ(session.output().substr(session.output().size() - 4), "\x1b[0m");
}

// An Enter typed before the question was there to read is no answer to it;
// one typed after it is.
TEST_F(QuoteOnTerminal, EnterTypedBeforeTheQuestionDoesNotAnswerIt) {
  PtySession session(program, options("\r"));
  ASSERT_TRUE(session.waitForOutput(question)) << session.output();
  EXPECT_FALSE(session.waitForOutput("Writing", 300)) << "the early Enter answered";
  EXPECT_EQ(readFile(dir.file("msg.txt")), sampleMessage());
  session.type("\r");
  ASSERT_TRUE(session.waitForOutput("Writing Message Information ")) << session.output();
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_EQ(readFile(dir.file("msg.txt")), quotedForm(sampleMessage()));
}

TEST_F(QuoteOnTerminal, KeysTypedWhileTheFileIsWrittenAreLeftForTheShell) {
  PtySession session(program, options());
  ASSERT_TRUE(session.waitForOutput(question)) << session.output();
  // A shared lock of the test's own keeps the rewrite waiting.
  const int held = open(dir.file("msg.txt").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_SH), 0);
  session.type("\r");
  // Keys typed before the program took the Enter would be read with it.
  bool waiting = false;
  for (int tries = 0; !waiting && tries < 3000; ++tries) {
    waiting = sleepsBetweenTriesForALock(session.pid());
    if (!waiting) usleep(10'000);
  }
  ASSERT_TRUE(waiting) << "the Enter was not taken";
  session.type("ls\n");  // the next command, typed ahead
  close(held);
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_EQ(readFile(dir.file("msg.txt")), quotedForm(sampleMessage()));
  EXPECT_TRUE(sameSettings(session.settings(), session.settingsAtStart()));
  EXPECT_EQ(session.unreadInput(), 3) << "keys typed ahead were thrown away";
}

TEST_F(QuoteOnTerminal, TerminatedAtTheQuestionLeavesFileAndTerminalAsTheyWere) {
  PtySession session(program, options());
  ASSERT_TRUE(session.waitForOutput(question)) << session.output();
  session.sendSignal(SIGTERM);
  EXPECT_EQ(session.waitForExit(), 128 + SIGTERM);
  EXPECT_EQ(readFile(dir.file("msg.txt")), sampleMessage());
  EXPECT_TRUE(sameSettings(session.settings(), session.settingsAtStart()));
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"msg.txt"});
}

struct EscCase {
  const char* name;
  std::vector<std::string> writes;  // typed 5 ms apart
};

void PrintTo(const EscCase& c, std::ostream* os) {
  *os << c.name;
}

class EscWithAnotherKey : public ::testing::TestWithParam<EscCase> {};

// Esc typed at once with another key, or followed by bytes that no key
// sequence goes on with, is Esc: the run ends and the Enter typed after
// it, which would rewrite the file at a question still asked, is left.
TEST_P(EscWithAnotherKey, LeavesTheFileAlone) {
  TempDir dir;
  writeFile(dir.file("msg.txt"), sampleMessage());
  PtySession session(program, {.args = {"msg.txt"}, .directory = dir.path()});
  ASSERT_TRUE(session.waitForOutput(question)) << session.output();
  for (const std::string& bytes : GetParam().writes) {
    session.type(bytes);
    usleep(5'000);
  }
  session.type("\r");
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_EQ(readFile(dir.file("msg.txt")), sampleMessage());
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"msg.txt"});
  EXPECT_EQ(session.output().find("Writing"), std::string::npos) << session.output();
  EXPECT_TRUE(sameSettings(session.settings(), session.settingsAtStart()));
}

INSTANTIATE_TEST_SUITE_P(Keys, EscWithAnotherKey,
                         ::testing::Values(EscCase{"EscAndALetterInOneWrite",
                                                   {"\x1b"
                                                    "e"}},
                                           EscCase{"EscThenALetter5msLater", {"\x1b", "e"}},
                                           EscCase{"CsiAndALetterOfNoKey", {"\x1b[x"}},
                                           EscCase{"Ss3AndALetterOfNoKey", {"\x1bOz"}},
                                           EscCase{"CsiBrokenOffByTheEnter", {"\x1b[1"}},
                                           EscCase{"AltX", {"\x1bx"}}),
                         [](const auto& test) { return std::string(test.param.name); });

struct NameCase {
  const char* name;
  std::string file;   // as typed and as found in the folder
  std::string shown;  // what stands before " Is Ready To Be Quoted"
  std::string locale;
};

void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.name;
}

class NameOnTerminal : public ::testing::TestWithParam<NameCase> {};

// The name is the user's own text: on a UTF-8 terminal shown as typed, a to
// z upper-cased; a byte that forms no UTF-8 character is a code page 437
// letter, and C1 control codes are never passed to the terminal.
TEST_P(NameOnTerminal, IsShownAsTyped) {
  const NameCase& c = GetParam();
  TempDir dir;
  writeFile(dir.file(c.file), sampleMessage());
  PtySession session(program, {.args = {c.file}, .directory = dir.path(), .extraEnv = {c.locale}});
  ASSERT_TRUE(session.waitForOutput(question)) << session.output();
  session.type("\x1b");
  EXPECT_EQ(session.waitForExit(), 0);
  const std::string& shown = session.output();
  const std::size_t end = shown.find(" Is Ready To Be Quoted");
  ASSERT_NE(end, std::string::npos) << shown;
  const std::size_t start = shown.rfind("\r\r\n", end) + 3;
  EXPECT_EQ(shown.substr(start, end - start), c.shown);
}

// 54 times e acute and ".MSG": 58 columns, so the message still fits on the
// line, though the name takes 112 bytes.
const std::string acutes = [] {
  std::string s;
  for (int i = 0; i < 54; ++i) s += "\xc3\xa9";
  return s;
}();

INSTANTIATE_TEST_SUITE_P(
    Names, NameOnTerminal,
    ::testing::Values(
        NameCase{"Utf8AsTyped", "caf\xc3\xa9.msg", "CAF\xc3\xa9.MSG", "LC_ALL=C.UTF-8"},
        NameCase{"CodePageByte", "caf\x82.txt", "CAF\xc3\xa9.TXT", "LC_ALL=C.UTF-8"},
        NameCase{"C1ControlCode", "a\xc2\x9b.msg", "A\xe2\x94\xac\xc2\xa2.MSG", "LC_ALL=C.UTF-8"},
        NameCase{"ColumnsNotBytes", acutes + ".MSG", acutes + ".MSG", "LC_ALL=C.UTF-8"},
        NameCase{"PlainLocale", "caf\xc3\xa9.msg", "CAF\xc3\xa9.MSG", "LC_ALL=C"}),
    [](const auto& test) { return std::string(test.param.name); });

// The console shows the same for a message saved as UTF-8 as for one in
// code page 437: its own texts and the banner, drawn from code page 437.
TEST(Utf8MessageOnTerminal, ShowsWhatACodePage437MessageShows) {
  const std::string utf8 =
      "Msg\r\n--\r\nDate: 12-22-26\r\nFrom: Jos\xc3\xa9\r\nTo: All\r\nSubj: cr\xc3\xa8me\r\n--\r\n"
      "Gr\xc3\xbc\xc3\x9f"
      "e\r\nend\r\n";
  const std::string ascii =
      "Msg\r\n--\r\nDate: 12-22-26\r\nFrom: Jose\r\nTo: All\r\nSubj: "
      "creme\r\n--\r\nGruesse\r\nend\r\n";
  std::string shown[2];
  std::string quoted[2];
  for (int k = 0; k < 2; ++k) {
    TempDir dir;
    writeFile(dir.file("msg.txt"), k == 0 ? utf8 : ascii);
    PtyOptions o;
    o.args = {"msg.txt"};
    o.directory = dir.path();
    PtySession session(program, o);
    EXPECT_TRUE(session.waitForOutput(question)) << session.output();
    session.type("\r");
    EXPECT_EQ(session.waitForExit(), 0) << session.output();
    shown[k] = session.output();
    quoted[k] = readFile(dir.file("msg.txt"));
  }
  EXPECT_EQ(shown[0], shown[1]);
  // The UTF-8 file itself got the UTF-8 banner, the other the code page 437 one.
  EXPECT_EQ(quoted[0].substr(0, 29 + 9),
            std::string(29, ' ') + "\xe2\x96\x90\xe2\x96\x92\xe2\x96\x8c");
  EXPECT_EQ(quoted[1].substr(0, 29 + 3), std::string(29, ' ') + "\xde\xb1\xdd");
}

}  // namespace
}  // namespace kelvndr::testing
