// Console output on an 80-column line, and the single key read.
//
// Output goes item by item; an item that does not fit in the room left on
// the line starts a new line unless the cursor is at column 1. Every item is
// written with write(2) before the call returns. On redirected output the
// bytes go out unchanged; on a terminal bytes 128 to 255 and control bytes
// are shown as their code page 437 glyphs, and text is written in colour 7
// on colour 0.
#pragma once

#include <cstdint>
#include <optional>
#include "base/vocabulary.h"

namespace kelvndr {

// Looks at standard input and output, puts a terminal on standard input into
// single-key mode (without flushing typed-ahead keys) and installs the signal
// handlers that restore it. Called by installErrorTrap.
void startConsole();

// Restores the terminal's settings and colours as they were found. Safe to
// call more than once. Called by endProgram.
void stopConsole();

void printText(const Text& t);
void printLine(const Text& t);
void printNumber(std::int16_t value);

// The next key: the empty text when none is waiting (on a terminal), one
// character, or code 0 and a scan code for a key that produces no character.
// With standard input redirected: the next byte, waiting for it; a line feed
// counts as Enter (13). No key at all (nullopt) once input has ended.
std::optional<Text> readKey();

// Waits until input arrives or the time runs out, whichever comes first, so
// that a loop polling readKey uses no CPU while nothing happens.
void waitForInput(int milliseconds);

// Foreground 0 to 31, background 0 to 15; anything else raises 5.
void setTextColours(int foreground, int background);

// For the second-failure report: true when standard input and output are
// both the terminal; throwing away typed-ahead keys; waiting for one key.
bool consoleIsInteractive();
void discardTypedAhead();
void waitForAnyKey();

// The current column, 1 to 81 (81: the line is full). For tests.
int currentColumn();

}  // namespace kelvndr
