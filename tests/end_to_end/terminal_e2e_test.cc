// The console on a real pseudo-terminal: single-key mode, key decoding,
// colours, how texts are shown, and the terminal put back on every way out.
// Most run the key probe, which prints each key text as byte values.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "pty_session.h"
#include "run_program.h"

namespace kelvndr::testing {
namespace {

const std::string probe = KELVNDR_KEY_PROBE;
// The program's light grey on black are the terminal's own colours.
const std::string colourOn = "\x1b[0m";
const std::string colourOff = "\x1b[0m";
const std::string ready = "Ready\r\r\n";

// A line the probe printed, as the terminal shows it (its output processing
// turns the line feed into CR LF). Each test checks all lines at its end.
std::string shownLine(const std::string& text) {
  return text + "\r\r\n";
}

// The lines shown after "Ready", colour codes aside.
std::vector<std::string> keyLines(const std::string& output) {
  std::string text = output;
  for (const std::string& code : {colourOn, colourOff}) {
    for (std::size_t at; (at = text.find(code)) != std::string::npos;) text.erase(at, code.size());
  }
  std::vector<std::string> lines;
  const std::size_t start = text.find(ready);
  if (start == std::string::npos) return lines;
  std::size_t from = start + ready.size();
  for (std::size_t end; (end = text.find("\r\r\n", from)) != std::string::npos; from = end + 3) {
    lines.push_back(text.substr(from, end - from));
  }
  return lines;
}

struct TypedKey {
  const char* name;
  std::string bytes;
  std::string shown;  // the key text's byte values
};

// Keys that must each come out as one key; each is typed only after the
// previous one has been shown, as a person would.
const TypedKey typedKeys[] = {
    {"Enter", "\r", "13"},
    {"Esc", "\x1b", "27"},
    {"Up", "\x1b[A", "0;72"},
    {"F1", "\x1bOP", "0;59"},
    {"F1LinuxConsole", "\x1b[[A", "0;59"},
    {"F5", "\x1b[15~", "0;63"},
    {"CtrlLeft", "\x1b[1;5D", "0;115"},
    {"AltA",
     "\x1b"
     "a",
     "0;30"},
    {"CtrlC", "\x03", "3"},
    {"CtrlZ", "\x1a", "26"},
    {"CtrlBackslash", "\x1c", "28"},
    {"CtrlS", "\x13", "19"},
    {"CtrlQ", "\x11", "17"},
    {"CtrlV", "\x16", "22"},
    {"Backspace", "\x7f", "8"},
    {"EAcuteInUtf8", "\xc3\xa9", "130"},
    // Dropped sequences give nothing; the key after them is the next line.
    {"F11ThenX", "\x1b[23~x", "120"},
    {"CtrlUpThenY", "\x1b[1;5Ay", "121"},
    {"UnknownThenZ", "\x1b[99;9;9Xz", "122"},
};

TEST(Terminal, KeysArriveAsTheKeyTextsOfTheOldKeyboard) {
  PtySession session(probe, {});
  ASSERT_TRUE(session.waitForOutput(ready));
  std::vector<std::string> expected;
  for (const TypedKey& k : typedKeys) {
    session.type(k.bytes);
    ASSERT_TRUE(session.waitForOutput(shownLine(k.shown))) << k.name << "\n" << session.output();
    expected.push_back(k.shown);
  }
  session.type("q");
  EXPECT_EQ(session.waitForExit(), 0);
  expected.push_back("113");
  EXPECT_EQ(keyLines(session.output()), expected);
}

TEST(Terminal, SequenceSplitAcrossTwoWritesIsOneKey) {
  PtySession session(probe, {});
  ASSERT_TRUE(session.waitForOutput(ready));
  session.type("\x1b[1;");
  session.type("5P");
  ASSERT_TRUE(session.waitForOutput(shownLine("0;94")));
  session.type("\x1b");
  session.type("[B");
  ASSERT_TRUE(session.waitForOutput(shownLine("0;80")));
  session.type("q");
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_EQ(keyLines(session.output()), (std::vector<std::string>{"0;94", "0;80", "113"}));
}

TEST(Terminal, LoneEscIsEscEvenWhenAnotherKeyFollowsLater) {
  PtySession session(probe, {});
  ASSERT_TRUE(session.waitForOutput(ready));
  session.type("\x1b");
  ASSERT_TRUE(session.waitForOutput(shownLine("27")));
  session.type("[A");  // not an arrow: the Esc was already taken
  ASSERT_TRUE(session.waitForOutput(shownLine("65")));
  session.type("q");
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_EQ(keyLines(session.output()), (std::vector<std::string>{"27", "91", "65", "113"}));
}

TEST(Terminal, EnterTypedBeforeTheProgramStartsIsKept) {
  PtyOptions options;
  options.typedAhead = "\r";
  PtySession session(probe, options);
  ASSERT_TRUE(session.waitForOutput(shownLine("13"))) << session.output();
  session.type("q");
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_EQ(keyLines(session.output()), (std::vector<std::string>{"13", "113"}));
}

struct WayOut {
  const char* name;
  int signal;  // 0: the program ends by itself
  int exitStatus;
};

void PrintTo(const WayOut& w, std::ostream* os) {
  *os << w.name;
}

class TerminalWayOut : public ::testing::TestWithParam<WayOut> {};

TEST_P(TerminalWayOut, PutsTheTerminalBackAsItWas) {
  const WayOut& w = GetParam();
  PtySession session(probe, {});
  ASSERT_TRUE(session.waitForOutput(ready));
  EXPECT_FALSE(session.settings().c_lflag & ICANON) << "single-key mode while running";
  EXPECT_FALSE(session.settings().c_lflag & ECHO);
  if (w.signal != 0) {
    session.sendSignal(w.signal);
  } else {
    session.type("q");
  }
  EXPECT_EQ(session.waitForExit(), w.exitStatus);
  EXPECT_TRUE(sameSettings(session.settings(), session.settingsAtStart()));
  const std::string& shown = session.output();
  ASSERT_GE(shown.size(), colourOff.size());
  EXPECT_EQ(shown.substr(shown.size() - colourOff.size()), colourOff);
}

INSTANTIATE_TEST_SUITE_P(Ways, TerminalWayOut,
                         ::testing::Values(WayOut{"NormalEnd", 0, 0},
                                           WayOut{"Sigterm", SIGTERM, 128 + SIGTERM},
                                           WayOut{"Sighup", SIGHUP, 128 + SIGHUP},
                                           WayOut{"Sigquit", SIGQUIT, 128 + SIGQUIT}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Terminal, InterruptFromOutsideIsIgnored) {
  PtySession session(probe, {});
  ASSERT_TRUE(session.waitForOutput(ready));
  session.sendSignal(SIGINT);
  session.type("x");
  ASSERT_TRUE(session.waitForOutput(shownLine("120")));
  session.type("q");
  EXPECT_EQ(session.waitForExit(), 0);
}

TEST(Terminal, StopRestoresTheTerminalAndContinueTakesSingleKeyModeBack) {
  PtySession session(probe, {});
  ASSERT_TRUE(session.waitForOutput(ready));
  const termios running = session.settings();
  ASSERT_FALSE(sameSettings(running, session.settingsAtStart()));

  session.sendSignal(SIGTSTP);
  ASSERT_TRUE(session.waitUntilStopped(true));
  EXPECT_TRUE(sameSettings(session.settings(), session.settingsAtStart()));
  EXPECT_TRUE(session.waitForOutput(colourOff));

  session.sendSignal(SIGCONT);
  ASSERT_TRUE(session.waitUntilStopped(false));
  EXPECT_TRUE(session.waitForOutput(colourOn));
  // Single-key mode is back once the colours are: the handler sets both.
  EXPECT_TRUE(sameSettings(session.settings(), running));
  session.type("\x1b[B");
  ASSERT_TRUE(session.waitForOutput(shownLine("0;80")));
  session.type("q");
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_TRUE(sameSettings(session.settings(), session.settingsAtStart()));
}

struct TermCase {
  const char* name;
  std::string setting;  // for the environment
  bool colours;
};

void PrintTo(const TermCase& t, std::ostream* os) {
  *os << t.name;
}

class TerminalColours : public ::testing::TestWithParam<TermCase> {};

TEST_P(TerminalColours, AreWrittenOnlyToATerminalThatHasThem) {
  PtyOptions options;
  options.extraEnv = {GetParam().setting};
  PtySession session(probe, options);
  ASSERT_TRUE(session.waitForOutput(ready));
  session.type("q");
  EXPECT_EQ(session.waitForExit(), 0);
  const std::string& shown = session.output();
  if (GetParam().colours) {
    EXPECT_EQ(shown.substr(0, colourOn.size() + 5), colourOn + "Ready");
    EXPECT_EQ(shown.substr(shown.size() - colourOff.size()), colourOff);
  } else {
    EXPECT_EQ(shown.find('\x1b'), std::string::npos) << shown;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terms, TerminalColours,
    ::testing::Values(TermCase{"Xterm", "TERM=xterm", true}, TermCase{"Linux", "TERM=linux", true},
                      TermCase{"Dumb", "TERM=dumb", false}, TermCase{"Empty", "TERM=", false},
                      TermCase{"Unset", "TERM", false}, TermCase{"NoColor", "NO_COLOR=1", false},
                      TermCase{"NoColorEmpty", "NO_COLOR=", true}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Terminal, ColoursTheProgramSetsAreShownFromTheNextText) {
  PtySession session(probe, {});
  ASSERT_TRUE(session.waitForOutput(ready));
  session.type("c");
  ASSERT_TRUE(session.waitForOutput("Colours")) << session.output();
  session.type("q");
  EXPECT_EQ(session.waitForExit(), 0);
  // 30 is blinking yellow (14 + 16): SGR 93 and 5; background 1 is blue, 44.
  EXPECT_NE(session.output().find(shownLine("99") + "\x1b[0;93;44;5mColours"), std::string::npos)
      << session.output();
}

// A fatal signal while work goes on: what the program had printed but not
// yet written out still reaches the terminal, before its colours are reset
// and the line it left open is ended.
TEST(Terminal, FatalSignalWritesOutWhatWasGathered) {
  PtySession session(probe, {});
  ASSERT_TRUE(session.waitForOutput(ready));
  session.type("h");
  ASSERT_TRUE(session.waitForOutput("Held")) << session.output();
  session.sendSignal(SIGTERM);
  EXPECT_EQ(session.waitForExit(), 128 + SIGTERM);
  const std::string& shown = session.output();
  EXPECT_EQ(shown.substr(shown.find("Held")),
            "Held\r\r\n" + shownLine("104") + "Pending" + colourOff + "\r\r\n");
  EXPECT_TRUE(sameSettings(session.settings(), session.settingsAtStart()));
}

// The same with standard output a pipe that a stopped reader has let fill
// up: the gathered bytes find no room and are lost, and the signal still
// ends the program.
TEST(Terminal, FatalSignalEndsTheProgramThoughItsOutputIsFull) {
  TempDir dir;
  const std::string fifo = dir.file("out");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  PtyOptions options;
  options.stdoutPath = fifo;
  PtySession session(probe, options);
  session.type("h");
  ASSERT_TRUE(session.waitForOutput("Held")) << session.output();
  const int filler = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(filler, 0);
  const std::string block(4096, 'f');
  while (write(filler, block.data(), block.size()) > 0) {
  }
  session.sendSignal(SIGTERM);
  EXPECT_EQ(session.waitForExit(), 128 + SIGTERM);
  EXPECT_TRUE(sameSettings(session.settings(), session.settingsAtStart()));
  close(filler);
  close(reader);
}

struct ShownText {
  const char* name;
  std::vector<std::string> env;
  std::string text;
  std::string shown;  // between the start of the output and "\r\r\nReady"
};

void PrintTo(const ShownText& t, std::ostream* os) {
  *os << t.name;
}

class TerminalText : public ::testing::TestWithParam<ShownText> {};

TEST_P(TerminalText, IsShownAsCodePage437WithoutControlBytes) {
  PtyOptions options;
  options.extraEnv = GetParam().env;
  options.extraEnv.push_back("TERM=dumb");  // no colour codes to look past
  options.args = {GetParam().text};
  PtySession session(probe, options);
  ASSERT_TRUE(session.waitForOutput(ready));
  session.type("q");
  EXPECT_EQ(session.waitForExit(), 0);
  const std::string& shown = session.output();
  EXPECT_EQ(shown.substr(0, shown.find("\r\r\nReady")), GetParam().shown);
}

const std::string eighty(80, 'W');

INSTANTIATE_TEST_SUITE_P(
    Texts, TerminalText,
    ::testing::Values(ShownText{"EscapeInUtf8",
                                {"LC_ALL=C.UTF-8"},
                                "NAME\x1b[2J\x07",
                                "NAME\xe2\x86\x90[2J\xe2\x80\xa2"},
                      ShownText{"CodePageInUtf8",
                                {"LC_ALL=", "LC_CTYPE=en_US.utf8"},
                                "\xc9\xcd\xbb\x9b\x82",
                                "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\xc2\xa2\xc3\xa9"},
                      ShownText{"LangDecidesLast",
                                {"LC_ALL", "LC_CTYPE", "LANG=de_DE.UTF-8"},
                                "\xb0",
                                "\xe2\x96\x91"},
                      ShownText{"EscapeInPlainLocale", {"LC_ALL=C"}, "NAME\x1b[2J", "NAME?[2J"},
                      ShownText{"ControlRangeOfLatin1",
                                {"LC_ALL=C"},
                                "A\x9b"
                                "1m\xc9",
                                "A?1m\xc9"},
                      // 80 columns: the line end after a full line moves down once; an
                      // 81st character starts the next row.
                      ShownText{"FullLine", {}, eighty, eighty},
                      ShownText{"LongerThanTheLine", {}, eighty + "ab", eighty + "\r\r\nab"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Terminal, KelvndrPutsTheTerminalBack) {
  PtySession session(KELVNDR_BINARY, {});
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_TRUE(sameSettings(session.settings(), session.settingsAtStart()));
  EXPECT_NE(session.output().find(colourOn), std::string::npos);
  EXPECT_EQ(session.output().find("40m"), std::string::npos) << "a black background forced";
  EXPECT_EQ(session.output().find("\x1b[0;"), std::string::npos) << "a colour forced";
}

// The program starts with SIGPIPE at its default action; were it not
// ignored, the first write would end the program by the signal.
TEST(RedirectedConsole, ClosedPipeLosesTheOutputAndTheProgramGoesOn) {
  struct Run {
    std::string program;
    std::vector<std::string> args;
    std::string input;
  };
  for (const Run& r : {Run{KELVNDR_BINARY, {}, ""}, Run{probe, {"Shown"}, "x\rq"}}) {
    // The read end is closed before the program starts: every write it
    // makes meets a closed pipe.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    const ProgramRun run =
        runKelvndr({.args = r.args, .input = r.input, .outputFd = ends[1], .program = r.program});
    close(ends[1]);
    EXPECT_EQ(run.exitStatus, 0) << r.program;
  }
}

TEST(Launcher, KillsARunThatOutlastsItsTime) {
  const ProgramRun run =
      runKelvndr({.args = {"600"}, .program = "/bin/sleep", .timeoutSeconds = 1});
  EXPECT_EQ(run.exitStatus, 128 + SIGKILL);
}

TEST(RedirectedConsole, KeysAreBytesAndEndOfInputEndsQuietly) {
  const ProgramRun run = runKelvndr({.args = {"N\x1b"}, .input = "a\n\r\x1b[A", .program = probe});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.output, "N\x1b\r\nReady\r\n97\r\n13\r\n13\r\n27\r\n91\r\n65\r\n");
}

}  // namespace
}  // namespace kelvndr::testing
