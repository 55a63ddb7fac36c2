// The terminal layer.
//
// Sequences written to the terminal (standard output):
//   ESC [ 0 ; fg ; bg m     colours: SGR 30-37 or 90-97 foreground, 40-47
//   ESC [ 0 ; fg ; bg ; 5 m background, 5 for blinking (table in console.cc)
//   ESC [ 0 m               the terminal's own colours back
//   CR LF                   a line end
// Nothing else: no cursor movement, no queries, no keypad or mouse modes, so
// nothing is ever read back but the keys (decoded in key_decoder.cc).
//
// Settings of the terminal on standard input: taken with tcgetattr at start
// and put back with tcsetattr(TCSANOW) on every way out. TCSANOW, not
// TCSAFLUSH, so keys typed while the program is busy are never thrown away.
#include "platform/terminal.h"

#include "platform/descriptor_io.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kelvndr {

namespace {

int terminalFd = -1;
termios foundSettings{};
termios singleKeySettings{};
volatile sig_atomic_t haveFoundSettings = 0;
volatile sig_atomic_t singleKeyWanted = 0;
volatile sig_atomic_t continueCount = 0;

std::atomic<const char*> applySequence{nullptr};
std::atomic<const char*> resetSequence{nullptr};
std::atomic<void (*)()> signalCleanup{nullptr};

constexpr int fatalSignals[] = {SIGTERM, SIGHUP, SIGQUIT};
constexpr int crashSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int ignoredSignals[] = {SIGPIPE, SIGINT, SIGXFSZ};

void writeString(const char* s) {
  if (s == nullptr) return;
  std::size_t n = 0;
  while (s[n] != '\0') ++n;
  writeAll(1, s, n);
}

// A process in the background group that touches the settings is stopped
// with SIGTTOU; putting the found settings back must happen all the same.
void setSettingsEvenInBackground(const termios& settings) {
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  tcsetattr(terminalFd, TCSANOW, &settings);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

bool inForeground() {
  const pid_t group = tcgetpgrp(terminalFd);
  return group < 0 || group == getpgrp();
}

// The terminal as the program found it, without forgetting that the program
// wants single-key mode back when it continues.
void leaveTerminal() {
  writeString(resetSequence.load());
  if (haveFoundSettings) setSettingsEvenInBackground(foundSettings);
}

void reenterTerminal() {
  if (haveFoundSettings && singleKeyWanted && inForeground()) {
    tcsetattr(terminalFd, TCSANOW, &singleKeySettings);
  }
  if (inForeground()) writeString(applySequence.load());
}

void installHandler(int sig, void (*handler)(int), int flags);

void setDisposition(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
}

void unblock(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void onFatalSignal(int sig) {
  leaveTerminal();
  singleKeyWanted = 0;
  if (void (*cleanup)() = signalCleanup.load()) cleanup();
  setDisposition(sig, SIG_DFL);
  raise(sig);
  unblock(sig);
  // A crash signal raised by the faulting instruction comes again on return.
}

void onStop(int) {
  const int savedErrno = errno;
  const sig_atomic_t before = continueCount;
  if (inForeground()) leaveTerminal();
  setDisposition(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  unblock(SIGTSTP);
  // Here once continued. An orphaned process group is not stopped at all,
  // and then no SIGCONT comes to put the terminal back.
  installHandler(SIGTSTP, onStop, SA_RESTART);
  if (continueCount == before) reenterTerminal();
  errno = savedErrno;
}

void onContinue(int) {
  const int savedErrno = errno;
  continueCount = continueCount + 1;
  reenterTerminal();
  errno = savedErrno;
}

void installHandler(int sig, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  for (int s : fatalSignals) sigaddset(&action.sa_mask, s);
  sigaddset(&action.sa_mask, SIGTSTP);
  struct sigaction old {};
  sigaction(sig, &action, &old);
  // A signal the program was started with ignored (nohup) stays ignored.
  if (old.sa_handler == SIG_IGN && sig != SIGCONT) sigaction(sig, &old, nullptr);
}

}  // namespace

bool isTerminal(int fd) { return isatty(fd) == 1; }

bool localeIsUtf8() {
  const char* value = nullptr;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    value = std::getenv(name);
    if (value != nullptr && *value != '\0') break;
    value = nullptr;
  }
  if (value == nullptr) return false;
  // "xx_YY.UTF-8", "C.utf8", "en_US.UTF-8@euro": the codeset after the dot.
  const char* dot = std::strchr(value, '.');
  const char* codeset = dot != nullptr ? dot + 1 : value;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  const char* want = "utf8";
  for (; *codeset != '\0' && *codeset != '@'; ++codeset) {
    if (*codeset == '-') continue;
    if (*want == '\0' || lower(*codeset) != *want) return false;
    ++want;
  }
  return *want == '\0';
}

bool terminalIsDumb() {
  const char* term = std::getenv("TERM");
  return term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0;
}

bool enterSingleKeyMode(int fd) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return false;
  terminalFd = fd;
  foundSettings = settings;
  haveFoundSettings = 1;
  // Keys arrive one by one and unchanged: Enter as 13, Ctrl-C as 3, Ctrl-Z
  // as 26, Ctrl-S as 19. Output processing stays as the user had it.
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | INPCK |
                                              PARMRK | BRKINT);
  settings.c_iflag |= IGNBRK;
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  singleKeySettings = settings;
  singleKeyWanted = 1;
  tcsetattr(fd, TCSANOW, &settings);
  return true;
}

void restoreTerminalSettings() {
  singleKeyWanted = 0;
  if (haveFoundSettings) setSettingsEvenInBackground(foundSettings);
}

void setColourSequences(const char* apply, const char* reset) {
  applySequence.store(apply);
  resetSequence.store(reset);
}

void writeColourReset() { writeString(resetSequence.load()); }

void installSignalHandlers() {
  for (int sig : ignoredSignals) setDisposition(sig, SIG_IGN);
  for (int sig : fatalSignals) installHandler(sig, onFatalSignal, 0);
  for (int sig : crashSignals) installHandler(sig, onFatalSignal, SA_RESETHAND);
  installHandler(SIGTSTP, onStop, SA_RESTART);
  installHandler(SIGCONT, onContinue, SA_RESTART);
}

void setSignalCleanup(void (*cleanup)()) { signalCleanup.store(cleanup); }

void blockFatalSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : fatalSignals) sigaddset(&set, sig);
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

void unblockFatalSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : fatalSignals) sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void discardTerminalInput(int fd) { tcflush(fd, TCIFLUSH); }

}  // namespace kelvndr
