// Signal handling. Every handler does only async-signal-safe work: writes of
// static buffers, tcsetattr, sigaction, raise, and the file clean-up's raw
// calls (write, ftruncate, fsync, unlink).
#include "platform/signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/terminal.h"

namespace kelvndr {

namespace {

volatile sig_atomic_t continueCount = 0;
bool interruptIgnoredAtStart = false;

std::atomic<void (*)()> signalCleanup{nullptr};
std::atomic<void (*)()> signalOutput{nullptr};
std::atomic<void (*)()> continueOutput{nullptr};

constexpr int fatalSignals[] = {SIGTERM, SIGHUP, SIGQUIT};
constexpr int crashSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int ignoredSignals[] = {SIGPIPE, SIGINT, SIGXFSZ};

void call(const std::atomic<void (*)()>& hook) {
  if (void (*f)() = hook.load()) f();
}

// The action of one of the program's handlers: while it runs, the fatal
// signals and the stop wait.
struct sigaction handlerAction(void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  for (int s : fatalSignals) sigaddset(&action.sa_mask, s);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTSTP);
  return action;
}

void installHandler(int sig, const struct sigaction& action);

void setDisposition(int sig, void (*handler)(int), struct sigaction* old = nullptr) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, old);
}

void unblock(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void onFatalSignal(int sig) {
  // What the user was shown last stays on the screen, in the program's
  // colours, before the terminal's own come back.
  call(signalOutput);
  writeColourReset();
  restoreTerminalSettings();
  call(signalCleanup);
  setDisposition(sig, SIG_DFL);
  raise(sig);
  unblock(sig);
  // A crash signal raised by the faulting instruction comes again on return.
}

void onStop(int) {
  const int savedErrno = errno;
  const sig_atomic_t before = continueCount;
  if (terminalInForeground()) leaveTerminal();
  setDisposition(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  unblock(SIGTSTP);
  // Here once continued. An orphaned process group is not stopped at all,
  // and then no SIGCONT comes to put the terminal back.
  installHandler(SIGTSTP, handlerAction(onStop, SA_RESTART));
  if (continueCount == before) reenterTerminal();
  errno = savedErrno;
}

void onContinue(int) {
  const int savedErrno = errno;
  continueCount = continueCount + 1;
  reenterTerminal();
  // The shell has written over the screen meanwhile; a question the program
  // waits on would otherwise be out of sight.
  if (terminalInForeground()) call(continueOutput);
  errno = savedErrno;
}

void installHandler(int sig, const struct sigaction& action) {
  struct sigaction old {};
  sigaction(sig, &action, &old);
  // A signal the program was started with ignored (nohup) stays ignored.
  if (old.sa_handler == SIG_IGN && sig != SIGCONT) sigaction(sig, &old, nullptr);
}

}  // namespace

void installSignalHandlers(bool jobControl) {
  // The action SIGINT had before the first of these calls tells whether the
  // program was started with it ignored; the call that ignores it gives
  // that action, with no call of its own to ask.
  static bool interruptLookedAt = false;
  for (int sig : ignoredSignals) {
    struct sigaction old {};
    setDisposition(sig, SIG_IGN, &old);
    if (sig != SIGINT || interruptLookedAt) continue;
    interruptLookedAt = true;
    interruptIgnoredAtStart = old.sa_handler == SIG_IGN;
  }
  const struct sigaction fatal = handlerAction(onFatalSignal, 0);
  for (int sig : fatalSignals) installHandler(sig, fatal);
  const struct sigaction crash = handlerAction(onFatalSignal, SA_RESETHAND);
  for (int sig : crashSignals) installHandler(sig, crash);
  if (!jobControl) return;
  installHandler(SIGTSTP, handlerAction(onStop, SA_RESTART));
  installHandler(SIGCONT, handlerAction(onContinue, SA_RESTART));
}

void setSignalCleanup(void (*cleanup)()) {
  signalCleanup.store(cleanup);
}

void setSignalOutput(void (*writeOut)()) {
  signalOutput.store(writeOut);
}

void setContinueOutput(void (*showAgain)()) {
  continueOutput.store(showAgain);
}

void stopAsJob() {
  kill(0, SIGTSTP);
}

void letInterruptEndTheProgram(bool on) {
  if (on && !interruptIgnoredAtStart) {
    const struct sigaction fatal = handlerAction(onFatalSignal, 0);
    sigaction(SIGINT, &fatal, nullptr);
  } else {
    setDisposition(SIGINT, SIG_IGN);
  }
}

int continuesSoFar() {
  return continueCount;
}

void endByInterrupt() {
  setDisposition(SIGINT, SIG_DFL);
  unblock(SIGINT);
  kill(0, SIGINT);
  // A signal sent to the process itself is taken before kill returns; this
  // is for a process group that could not be signalled.
  raise(SIGINT);
  _exit(128 + SIGINT);
}

}  // namespace kelvndr
