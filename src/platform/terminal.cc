// The terminal layer.
//
// Sequences written to the terminal (standard output, or standard error for
// a question shown there):
//   ESC [ 0 m                 the terminal's own colours: the program's light
//                             grey on black, and what the end puts back
//   ESC [ 0 ; fg ; bg ; 5 m   other colours: SGR 30-37 or 90-97 foreground
//                             (none for light grey), 40-47 background (none
//                             for black), 5 for blinking
//                             (console/colour_sequences.cc)
//   CR LF                     a line end
// Nothing else: no cursor movement, no queries, no keypad or mouse modes.
// No colour sequence at all when TERM is unset, empty or dumb, or NO_COLOR is
// set and not empty.
//
// Sequences read, keys only (the whole table, with rxvt's and the Linux
// console's forms, is at the top of console/key_decoder.cc):
//   ESC [ A .. D, ESC O A .. D   cursor keys       ESC [ n ~    editing keys, F5 up
//   ESC O P .. S                 F1 to F4          ESC [ 1 ; m X  with modifiers
//   ESC letter                   Alt with a key    UTF-8        typed characters
// Nothing is ever asked of the terminal, so no reply can mix with the keys.
//
// Settings of the terminal on standard input: taken with tcgetattr at start
// and put back with tcsetattr(TCSANOW) on every way out. TCSANOW, not
// TCSAFLUSH, so that no switch of settings throws away keys typed while the
// program is busy (what a question does with them: console/keyboard.h).
// While a lock is awaited, ISIG is on with Ctrl-C and Ctrl-Z alone as
// signal keys.
#include "platform/terminal.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/descriptor_io.h"

namespace kelvndr {

namespace {

int terminalFd = -1;
termios foundSettings{};
termios singleKeySettings{};
termios signalKeySettings{};
volatile sig_atomic_t haveFoundSettings = 0;
volatile sig_atomic_t singleKeyWanted = 0;
volatile sig_atomic_t signalKeysWanted = 0;

const termios& wantedSettings() {
  return signalKeysWanted ? signalKeySettings : singleKeySettings;
}

std::atomic<const char*> applySequence{nullptr};
std::atomic<const char*> resetSequence{nullptr};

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

const char* firstSetVariable(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return nullptr;
}

}  // namespace

bool isTerminal(int fd) {
  return isatty(fd) == 1;
}

bool localeIsUtf8() {
  const char* value = firstSetVariable({"LC_ALL", "LC_CTYPE", "LANG"});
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
  const char* term = firstSetVariable({"TERM"});
  return term == nullptr || std::strcmp(term, "dumb") == 0;
}

bool coloursRefused() {
  return firstSetVariable({"NO_COLOR"}) != nullptr;
}

bool findTerminalSettings(int fd) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return false;
  terminalFd = fd;
  foundSettings = settings;
  haveFoundSettings = 1;
  return true;
}

void enterSingleKeyMode() {
  if (!haveFoundSettings) return;
  termios settings = foundSettings;
  // Keys arrive one by one and unchanged: Enter as 13, Ctrl-C as 3, Ctrl-Z
  // as 26, Ctrl-S as 19. Output processing stays as the user had it.
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | INPCK |
                                             PARMRK | BRKINT);
  settings.c_iflag |= IGNBRK;
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  singleKeySettings = settings;
  // While a lock is awaited: Ctrl-C and Ctrl-Z as the signal keys they
  // are under a shell; Ctrl-\ stays an ordinary key.
  settings.c_lflag |= ISIG;
  settings.c_cc[VINTR] = 3;
  settings.c_cc[VSUSP] = 26;
  settings.c_cc[VQUIT] = _POSIX_VDISABLE;
  signalKeySettings = settings;
  singleKeyWanted = 1;
  tcsetattr(terminalFd, TCSANOW, &singleKeySettings);
}

void setSignalKeys(bool on) {
  signalKeysWanted = on ? 1 : 0;
  if (haveFoundSettings && singleKeyWanted && terminalInForeground()) {
    tcsetattr(terminalFd, TCSANOW, &wantedSettings());
  }
}

void restoreTerminalSettings() {
  singleKeyWanted = 0;
  if (haveFoundSettings) setSettingsEvenInBackground(foundSettings);
}

void setColourSequences(const char* apply, const char* reset) {
  applySequence.store(apply);
  resetSequence.store(reset);
}

void writeColourReset() {
  writeString(resetSequence.load());
}

void leaveTerminal() {
  writeString(resetSequence.load());
  if (haveFoundSettings) setSettingsEvenInBackground(foundSettings);
}

void reenterTerminal() {
  if (!terminalInForeground()) return;
  if (haveFoundSettings && singleKeyWanted) tcsetattr(terminalFd, TCSANOW, &wantedSettings());
  writeString(applySequence.load());
}

bool terminalInForeground() {
  if (terminalFd < 0) return true;
  const pid_t group = tcgetpgrp(terminalFd);
  return group < 0 || group == getpgrp();
}

void discardTerminalInput(int fd) {
  tcflush(fd, TCIFLUSH);
}

}  // namespace kelvndr
