#include "app/error_trap.h"

#include <cstdlib>
#include <new>
#include <stdexcept>

#include "services/console.h"
#include "services/line_files.h"

namespace kelvndr {

namespace {

TrapState state = TrapState::notInForce;
int currentError = 0;
int exitStatus = 0;
const char* stage = " While Reporting An Error";

struct Meaning {
  int number;
  const char* text;
};

constexpr Meaning meanings[] = {
    {5, "Illegal function call"},   {14, "Out of string space"},  {24, "Device timeout"},
    {25, "Device fault"},           {27, "Out of paper"},         {52, "Bad file name or number"},
    {53, "File not found"},         {54, "Bad file mode"},        {55, "File already open"},
    {57, "Device I/O error"},       {61, "Disk full"},            {62, "Input past end of file"},
    {64, "Bad file name"},          {67, "Too many files"},       {68, "Device unavailable"},
    {70, "Permission denied"},      {71, "Disk not ready"},       {72, "Disk-media error"},
    {75, "Path/File access error"}, {76, "Path not found"},
};

// A failure while the trap runs: say what failed and where, then end without
// coming back into the trap.
[[noreturn]] void secondFailureReport(int number) {
  currentError = number;
  exitStatus = number;
  try {
    printLine(Text());
    printLine(errorMeaning(number) + stage);
  } catch (...) {
    // The report goes where it can; the program ends all the same.
  }
  try {
    abandonAllFiles();
  } catch (...) {
    // A file whose closing failed is closed; what did not reach it is lost.
  }
  try {
    if (consoleIsInteractive()) {
      printLine(Text());
      printText("Hit any key to return to system");
      waitForInput(500);
      discardTypedAhead();
      waitForAnyKey();
      printLine(Text());
    }
  } catch (...) {
  }
  stopConsole();
  std::exit(exitStatus);
}

[[noreturn]] void trapReport(int number) {
  if (state == TrapState::running) secondFailureReport(number);
  state = TrapState::running;
  currentError = number;
  exitStatus = number;
  try {
    printLine(Text());
    printLine("An Error Was Encountered");
    printText("Error Number");
    printNumber(static_cast<std::int16_t>(number));
    printLine(Text());
    endProgram();
  } catch (const ProgramError& e) {
    secondFailureReport(e.number);
  } catch (const std::bad_alloc&) {
    secondFailureReport(14);
  }
}

}  // namespace

void installErrorTrap() {
  state = TrapState::inForce;
  startConsole();
}

void raiseError(int number) {
  currentError = number;
  throw ProgramError{number};
}

void endProgram() {
  currentError = 0;
  if (state == TrapState::running) {
    stage = " While Closing Files";
    abandonAllFiles();
  } else {
    closeAllFiles();
  }
  stopConsole();
  std::exit(exitStatus);
}

Text errorMeaning(int number) {
  for (const Meaning& m : meanings) {
    if (m.number == number) return m.text;
  }
  return "Unprintable error";
}

TrapState trapState() { return state; }

int currentErrorNumber() { return currentError; }

void runUnderErrorTrap(void (*body)()) {
  try {
    body();
    endProgram();
  } catch (const ProgramError& e) {
    trapReport(e.number);
  } catch (const std::bad_alloc&) {
    trapReport(14);
  } catch (const std::length_error&) {
    // A text too long for the memory there is: out of string space too.
    trapReport(14);
  }
}

}  // namespace kelvndr
