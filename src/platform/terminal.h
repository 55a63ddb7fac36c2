// The POSIX terminal and signals: single-key mode, the escape sequences the
// program writes, and restoring everything on every way out.
#pragma once

#include <cstddef>

namespace kelvndr {

bool isTerminal(int fd);

// True when the locale (LC_ALL, LC_CTYPE or LANG, the first one set) names
// UTF-8.
bool localeIsUtf8();

// True when TERM is unset, empty or "dumb".
bool terminalIsDumb();

// Single-key mode on the terminal at fd: no echo, no line editing, no
// signals or flow control from the keyboard, carriage return not mapped.
// Switches without flushing typed-ahead input. Remembers the old settings.
// False (and nothing changed) when fd is not a terminal.
bool enterSingleKeyMode(int fd);

// Puts back the settings that enterSingleKeyMode found; async-signal-safe.
void restoreTerminalSettings();

// Colour output: the sequence that sets the colours and the one that puts the
// terminal's own colours back are remembered so that the signal handlers
// can write them. Both are async-signal-safe. The strings must live until
// they are replaced; null pointers mean no colour is in effect.
void setColourSequences(const char* apply, const char* reset);
void writeColourReset();

// SIGPIPE, SIGINT and SIGXFSZ ignored; SIGTERM, SIGHUP and SIGQUIT (and the
// crash signals) restore the terminal, run the file clean-up, then end the
// process with the signal's default action; SIGTSTP restores the terminal
// while stopped, SIGCONT puts single-key mode and the colours back. A signal
// the program was started with ignored (nohup) stays ignored.
void installSignalHandlers();

// A clean-up the fatal-signal handlers run before the process ends (the line
// files drop a replacement in progress). Must be async-signal-safe.
void setSignalCleanup(void (*cleanup)());

// Blocks and unblocks the fatal signals around a step that must not be cut
// in two (renaming a finished file into place).
void blockFatalSignals();
void unblockFatalSignals();

// Throws away input typed but not yet read.
void discardTerminalInput(int fd);

}  // namespace kelvndr
