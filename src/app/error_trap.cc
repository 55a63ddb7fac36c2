#include "app/error_trap.h"

#include <cstdlib>
#include <new>
#include <stdexcept>

#include "app/diagnostics.h"
#include "console/console.h"
#include "console/keyboard.h"
#include "files/cleanup_registry.h"
#include "platform/signals.h"

namespace kelvndr {

namespace {

// Where a second failure came from, for its report.
constexpr const char* stage = " While Reporting An Error";

struct Failure {
  int number = 0;
  int cause = 0;  // the host's errno, 0 for none
  Circumstance circumstance = Circumstance::ordinary;
};

// The failure being handled: a ProgramError's, or 14 for memory running out
// (a text too long for the memory there is included). Anything else is not
// a failure of the program's and goes on up.
Failure currentFailure() {
  try {
    throw;
  } catch (const ProgramError& e) {
    return {numberOf(e.number), e.cause, e.circumstance};
  } catch (const std::bad_alloc&) {
    return {numberOf(ErrorNumber::outOfStringSpace)};
  } catch (const std::length_error&) {
    return {numberOf(ErrorNumber::outOfStringSpace)};
  }
}

// The report's line on standard error; nothing the program does depends on
// it reaching there.
void diagnose(const Failure& failure) {
  try {
    writeDiagnostic(failure.number, failure.cause, failure.circumstance);
  } catch (...) {
  }
}

// A failure while the trap runs: say what failed and where, then end without
// coming back into the trap.
[[noreturn]] void secondFailureReport(const Failure& failure) {
  const int number = failure.number;
  try {
    printLine(Text());
    printLine(Text(errorMeaning(number)) + stage);
    flushConsole();
  } catch (...) {
    // The report goes where it can; the program ends all the same.
  }
  diagnose(failure);
  rollBackEverythingUnderWay();
  try {
    if (consoleIsInteractive()) {
      printLine(Text());
      printText("Hit any key to return to system");
      flushConsole();
      waitForInput(500);
      discardTypedAhead();
      waitForAnyKey();
      printLine(Text());
    }
  } catch (...) {
  }
  stopConsole();
  std::exit(number);
}

// The trap's report: the line ended, the message, the number. What the
// number means, and for which file, is the diagnostic's line on standard
// error, after it.
void report(int number) {
  printLine(Text());
  printLine("An Error Was Encountered");
  printText("Error Number");
  printNumber(static_cast<std::int16_t>(number));
  printLine(Text());
  flushConsole();
}

}  // namespace

void endProgram(int status) {
  // Every change under way is rolled back, and a rollback never fails.
  if (status != 0) rollBackEverythingUnderWay();
  stopConsole();
  // Ctrl-C at the question: the run ended as after Esc, and now as the
  // shell expects of a program the user interrupted.
  if (interruptedAtQuestion()) endByInterrupt();
  std::exit(status);
}

void runUnderErrorTrap(const std::function<void()>& body) {
  Failure failure;
  try {
    body();
    // A device fault on the output shows at a write-out.
    flushConsole();
  } catch (...) {
    failure = currentFailure();
  }
  if (failure.number != 0) {
    try {
      report(failure.number);
    } catch (...) {
      const Failure second = currentFailure();
      diagnose(failure);
      secondFailureReport(second);
    }
    diagnose(failure);
  }
  endProgram(failure.number);
}

}  // namespace kelvndr
