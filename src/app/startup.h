// Start-up: the command tail and the choice of mode.
#pragma once

#include <string>

namespace kelvndr {

using Text = std::string;

// The raw tail is the program's arguments joined with one blank.
void setRawTail(int argc, const char* const* argv);
void setRawTail(const Text& raw);

// The command tail: leading blanks skipped, ended by the first carriage
// return or NUL, a to z upper-cased, trailing blanks kept.
Text commandTail();

// The same characters in the case in which they were typed: a file that
// stamp mode creates takes this spelling.
Text typedCommandTail();

// The rules of commandTail applied to a given raw tail.
Text commandTailOf(const Text& raw, bool upperCaseLetters = true);

// 1-based position of the first '+' in tail, 0 when it has none.
int plusPosition(const Text& tail);

// Usage text, stamp mode or quote mode; never returns.
[[noreturn]] void startProgram();

}  // namespace kelvndr
