#include "app/program.h"

#include <csignal>

#include "app/diagnostics.h"
#include "app/error_trap.h"
#include "app/startup.h"
#include "console/console.h"
#include "console/keyboard.h"
#include "files/file_access.h"
#include "files/line_files.h"
#include "platform/descriptor_io.h"
#include "platform/host_files.h"

namespace kelvndr {

namespace {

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

void startTheConsole() {
  guardStandardDescriptors();
  const ConsoleInput input = startConsole();
  startKeyboard(input.isTerminal, input.utf8);
}

}  // namespace

void runKelvndr(int argc, const char* const* argv, int lockWaitMilliseconds) {
  if (asksForHelpOrVersion(argc, argv)) {
    startToWriteATextOnly();
  } else {
    startTheConsole();
  }
  setLockWaitOfTheRun(lockWaitMilliseconds);
  // While a lock is awaited the user can still end or stop the run with
  // the keys a shell's program takes, and hears why nothing happens.
  const LockWaitHooks lockWait{signalKeysAct, lockWaitEnds, noticeLockWait};
  LineFiles files(FileAccess{host::realFileSystem(), lockWaitMilliseconds, lockWait});
  // The body takes one reference: std::function keeps a callable that small
  // in place, with no heap allocation.
  const struct {
    LineFiles& files;
    int argc;
    const char* const* argv;
  } run{files, argc, argv};
  runUnderErrorTrap(files, [&run] { runProgram(run.files, run.argc, run.argv); });
}

}  // namespace kelvndr
