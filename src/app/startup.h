// Start-up: the command tail and the choice of mode.
//
// The arguments after an optional "--" are the command line. A file named
// by the user exactly as it is called comes first: one argument that names
// an existing entry byte for byte is the file to quote, and arguments that
// do so, joined by one blank, before one that begins with '+', the file to
// stamp. Only then do the rules of the command tail decide: the usage text
// when it is empty, a stamp when it holds a stamp's '+', a quote otherwise.
#pragma once

#include <functional>
#include <span>

#include "base/vocabulary.h"
#include "files/file_access.h"
#include "files/file_names.h"

namespace kelvndr {

// The raw tail: the program's arguments joined with one blank.
Text rawTailOf(int argc, const char* const* argv);
Text rawTailOf(std::span<const Text> args);

// The command tail of a raw tail: leading blanks skipped, ended by the first
// carriage return or NUL, a to z upper-cased (unless told not to), trailing
// blanks kept.
Text commandTailOf(const Text& raw, bool upperCaseLetters = true);

// 1-based position of the stamp's '+' in tail, 0 when it has none: the
// first '+' that follows a blank, or that no '/' or '\' follows before the
// next blank or the end (a '+' within a path is part of a name).
int plusPosition(const Text& tail);

enum class Mode { usage, quote, stamp };

// What the command line asks for.
struct ModeChoice {
  Mode mode = Mode::usage;
  // The file to quote or to stamp; a quote shows its `name`, the command
  // tail, as the file's.
  GivenName file;
  Text shownName;  // the file's name as typed, for a failure's diagnostic
  Text userName;   // a stamp's: what follows its '+', as the command tail has it
};

// The choice for the arguments (an optional "--" already taken off);
// `existsExactly` tells whether a name as typed is an existing entry.
ModeChoice chooseMode(std::span<const Text> args,
                      const std::function<bool(const Text&)>& existsExactly);

// Whether the whole command line is --help or --version: a fixed text for
// standard output, which needs no file, terminal or key.
bool asksForHelpOrVersion(int argc, const char* const* argv);

// The text of --help or --version, the usage text, stamp mode or quote
// mode, as the command line asks.
void runProgram(const FileAccess& access, int argc, const char* const* argv);

}  // namespace kelvndr
