#include "app/program.h"

#include "app/diagnostics.h"
#include "app/error_trap.h"
#include "app/startup.h"
#include "console/console.h"
#include "console/keyboard.h"
#include "files/file_access.h"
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

}  // namespace

void runKelvndr(int argc, const char* const* argv, int lockWaitMilliseconds) {
  guardStandardDescriptors();
  const ConsoleInput input = startConsole();
  startKeyboard(input.isTerminal, input.utf8);
  setLockWaitOfTheRun(lockWaitMilliseconds);
  // While a lock is awaited the user can still end or stop the run with
  // the keys a shell's program takes, and hears why nothing happens.
  const LockWaitHooks lockWait{signalKeysAct, lockWaitEnds, noticeLockWait};
  const FileAccess access{host::realFileSystem(), lockWaitMilliseconds, lockWait};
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
