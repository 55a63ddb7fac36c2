// The error trap and the one way the program ends.
//
// Every operation that fails calls raiseError, which never returns: it
// throws a ProgramError that runUnderErrorTrap catches once, at the top.
// The trap prints its report and ends the program with the error number as
// exit status; a failure while the trap runs gives the second-failure report.
#pragma once

#include <string>

namespace kelvndr {

using Text = std::string;

// What raiseError throws. Nothing but runUnderErrorTrap (and tests) catches it.
struct ProgramError {
  int number;
};

enum class TrapState { notInForce, inForce, running };

// Puts the trap in force. The program's first action.
void installErrorTrap();

[[noreturn]] void raiseError(int number);

// Closes every open file, restores the terminal and exits: with status 0,
// or with the error number that the trap reported.
[[noreturn]] void endProgram();

// The meaning text of an error number, "Unprintable error" for one without.
Text errorMeaning(int number);

TrapState trapState();
int currentErrorNumber();

// Runs the program's body; a failure raised anywhere in it (or running out of
// memory, which is error 14) is reported by the trap, and the program ends.
[[noreturn]] void runUnderErrorTrap(void (*body)());

}  // namespace kelvndr
