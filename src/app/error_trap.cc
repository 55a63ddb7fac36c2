#include "app/error_trap.h"

#include <cstdlib>
#include <new>
#include <stdexcept>

#include "console/console.h"
#include "console/keyboard.h"
#include "files/cleanup_registry.h"
#include "files/line_files.h"

namespace kelvndr {

namespace {

// Where a second failure came from, for its report.
const char* stage = " While Reporting An Error";

// The error number of the failure being handled: a ProgramError's, or 14 for
// memory running out (a text too long for the memory there is included).
// Anything else is not a failure of the program's and goes on up.
int numberOfCurrentFailure() {
  try {
    throw;
  } catch (const ProgramError& e) {
    return numberOf(e.number);
  } catch (const std::bad_alloc&) {
    return numberOf(ErrorNumber::outOfStringSpace);
  } catch (const std::length_error&) {
    return numberOf(ErrorNumber::outOfStringSpace);
  }
}

// A failure while the trap runs: say what failed and where, then end without
// coming back into the trap.
[[noreturn]] void secondFailureReport(int number) {
  try {
    printLine(Text());
    printLine(Text(errorMeaning(number)) + stage);
    flushConsole();
  } catch (...) {
    // The report goes where it can; the program ends all the same.
  }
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

// The trap's report: the line ended, the message, the number. A person at
// a terminal is told what the number means; scripts reading redirected
// output get the report they know.
void report(int number) {
  printLine(Text());
  printLine("An Error Was Encountered");
  printText("Error Number");
  printNumber(static_cast<std::int16_t>(number));
  printLine(Text());
  if (consoleOutputIsTerminal()) printLine(errorMeaning(number));
  flushConsole();
}

}  // namespace

void endProgram(int status) {
  // Every change under way is rolled back, and a rollback never fails.
  if (status != 0) rollBackEverythingUnderWay();
  stopConsole();
  std::exit(status);
}

void runUnderErrorTrap(LineFiles& files, const std::function<void()>& body) {
  int status = 0;
  try {
    body();
    // A device fault on the output shows at a write-out; here it still
    // comes before the files are finished, and they keep their old bytes.
    flushConsole();
    files.closeAllFiles();
  } catch (...) {
    status = numberOfCurrentFailure();
  }
  if (status != 0) {
    try {
      report(status);
    } catch (...) {
      secondFailureReport(numberOfCurrentFailure());
    }
  }
  endProgram(status);
}

}  // namespace kelvndr
