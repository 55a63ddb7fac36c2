// The error trap and the one way the program ends.
//
// Every operation that fails calls raiseError (base/errors.h), which throws a
// ProgramError. runUnderErrorTrap catches it once, at the top: the trap
// prints its report and the program ends with the error number as its exit
// status. A failure while the trap runs gives the second-failure report.
#pragma once

#include <functional>

#include "base/errors.h"

namespace kelvndr {

// Runs the program's body, then ends the program through endProgram: with
// status 0 when the body returns, or after the trap's report with the
// error number it raised (running out of memory is error 14).
[[noreturn]] void runUnderErrorTrap(const std::function<void()>& body);

// Ends the process: with any status but 0 every change to a file still under
// way is rolled back (the clean-up registry, files/cleanup_registry.h), so
// that each file keeps what it held before the run; the console is written
// out and restored, and the process exits with `status`.
[[noreturn]] void endProgram(int status);

}  // namespace kelvndr
