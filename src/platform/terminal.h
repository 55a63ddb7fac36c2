// The POSIX terminal: single-key mode, the escape sequences the program
// writes, and putting the terminal back as it was found.
#pragma once

#include <cstddef>

namespace kelvndr {

bool isTerminal(int fd);

// True when the locale (LC_ALL, LC_CTYPE or LANG, the first one set) names
// UTF-8.
bool localeIsUtf8();

// True when TERM is unset, empty or "dumb".
bool terminalIsDumb();

// True when NO_COLOR is set and not empty: the user wants no colours.
bool coloursRefused();

// Remembers the settings of the terminal at fd, to be put back on every
// way out. False (and nothing remembered) when fd is not a terminal.
bool findTerminalSettings(int fd);

// Single-key mode on the terminal whose settings were found: no echo, no
// line editing, no signals or flow control from the keyboard, carriage
// return not mapped. Switches without flushing typed-ahead input. Nothing
// when no terminal was found.
void enterSingleKeyMode();

// Single-key mode with Ctrl-C and Ctrl-Z as the terminal's signal keys
// (SIGINT and SIGTSTP to the foreground job; no other key is one), or
// without them again. Stays as it is while the program is in the
// background. Async-signal-safe.
void setSignalKeys(bool on);

// Puts back the settings that enterSingleKeyMode found for good;
// async-signal-safe.
void restoreTerminalSettings();

// Colour output: the sequence that sets the colours and the one that puts the
// terminal's own colours back are remembered so that the signal handlers
// can write them. Both are async-signal-safe. The strings must live until
// they are replaced; null pointers mean no colour is in effect.
void setColourSequences(const char* apply, const char* reset);
void writeColourReset();

// For a stop or the end by a signal: the terminal's own colours and
// settings back, while single-key mode stays wanted. Async-signal-safe.
void leaveTerminal();

// After a stop: single-key mode and the colours back, when the program is in
// the foreground again. Async-signal-safe.
void reenterTerminal();

// True unless another process group owns the terminal.
bool terminalInForeground();

// Throws away input typed but not yet read.
void discardTerminalInput(int fd);

}  // namespace kelvndr
