// Start-up: the command tail and the choice of mode.
#pragma once

#include "base/vocabulary.h"
#include "files/line_files.h"

namespace kelvndr {

// The raw tail: the program's arguments joined with one blank.
Text rawTailOf(int argc, const char* const* argv);

// The command tail of a raw tail: leading blanks skipped, ended by the first
// carriage return or NUL, a to z upper-cased (unless told not to), trailing
// blanks kept.
Text commandTailOf(const Text& raw, bool upperCaseLetters = true);

// 1-based position of the first '+' in tail, 0 when it has none.
int plusPosition(const Text& tail);

// The usage text, stamp mode or quote mode, as the command line asks.
void runProgram(LineFiles& files, int argc, const char* const* argv);

}  // namespace kelvndr
