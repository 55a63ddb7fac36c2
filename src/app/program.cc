#include "app/program.h"

#include <csignal>
#include <cstdlib>

#include "app/diagnostics.h"
#include "app/error_trap.h"
#include "app/startup.h"
#include "console/console.h"
#include "console/keyboard.h"
#include "files/file_access.h"
#include "platform/descriptor_io.h"
#include "platform/host_files.h"
#include "platform/terminal.h"

namespace kelvndr {

namespace {

// Where the journals of rewrites in place go that the file's folder does
// not take: $XDG_STATE_HOME/kelvndr, by default ~/.local/state/kelvndr. A
// path that is not absolute is not used (XDG's rule); with neither, none.
Text journalStateFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return Text(state) + "/kelvndr";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return Text(home) + "/.local/state/kelvndr";
  return Text();
}

// Once a lock wait is over, Ctrl-C and Ctrl-Z are keys again, and a
// continue no longer says what was waited on.
void lockWaitEnds() noexcept {
  signalKeysRest();
  questionAnswered();
}

// A run that only writes the text of --help or --version needs none of the
// set-up: no file is opened that could take a closed standard descriptor,
// and no terminal or key is used. Only the signals every run ignores are:
// a write to a closed pipe or past the file size limit loses the text, as
// it loses any console output, and Ctrl-C does not end the program.
void startToWriteATextOnly() {
  for (const int sig : {SIGPIPE, SIGINT, SIGXFSZ}) std::signal(sig, SIG_IGN);
}

// With no argument at all a run writes only the usage text, and away from
// a terminal (on neither side) the console writes it as plain lines, as it
// does --help's: then it needs no more set-up than --help.
bool writesOnlyThePlainUsage(int argc) {
  return argc == 1 && !isTerminal(1) && !isTerminal(0);
}

void startTheConsole() {
  guardStandardDescriptors();
  const ConsoleInput input = startConsole();
  startKeyboard(input.isTerminal, input.utf8);
}

}  // namespace

void runKelvndr(int argc, const char* const* argv, int lockWaitMilliseconds) {
  runKelvndr(argc, argv, lockWaitMilliseconds, host::realFileSystem());
}

void runKelvndr(int argc, const char* const* argv, int lockWaitMilliseconds,
                host::FileSystem& fileSystem) {
  if (asksForHelpOrVersion(argc, argv) || writesOnlyThePlainUsage(argc)) {
    startToWriteATextOnly();
  } else {
    startTheConsole();
  }
  setLockWaitOfTheRun(lockWaitMilliseconds);
  // While a lock is awaited the user can still end or stop the run with
  // the keys a shell's program takes, and hears why nothing happens.
  const LockWaitHooks lockWait{signalKeysAct, lockWaitEnds, noticeLockWait};
  const JournalPlace journals{
      .stateFolder = journalStateFolder(),
      .notices = {noticeRewriteUndone, noticeJournalLeft, noticeOldTextKept}};
  const FileAccess access{fileSystem, lockWaitMilliseconds, lockWait, journals};
  // The body takes one reference: std::function keeps a callable that small
  // in place, with no heap allocation.
  const struct {
    const FileAccess& access;
    int argc;
    const char* const* argv;
  } run{access, argc, argv};
  runUnderErrorTrap([&run] { runProgram(run.access, run.argc, run.argv); });
}

}  // namespace kelvndr
