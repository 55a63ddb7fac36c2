// Console output on an 80-column line (the keys: keyboard.h).
//
// Output goes item by item; an item that does not fit in the room left on
// the line starts a new line unless the cursor is at column 1. Items are
// gathered and written out in large pieces: before the program waits for a
// key, when it ends, and whenever about 50 ms have passed while it works, so
// progress still shows. On redirected output the bytes go out unchanged; on
// a terminal bytes 128 to 255 and control bytes are shown as their code page
// 437 glyphs, and text is written in colour 7 on colour 0, which are the
// terminal's own default colours (SGR 0; no colour codes at all when TERM is
// unset, empty or dumb, or NO_COLOR is set and not empty).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/vocabulary.h"

namespace kelvndr {

// What the console found on standard input, for the keyboard: whether it is
// a terminal in single-key mode, and whether typed characters are UTF-8.
struct ConsoleInput {
  bool isTerminal = false;
  bool utf8 = false;
};

// Looks at standard input and output, puts a terminal on standard input into
// single-key mode (without flushing typed-ahead keys) and installs the signal
// handlers that restore it. Called by runKelvndr (app/program.cc) before
// anything is shown; it then starts the keyboard with what this returns.
ConsoleInput startConsole();

// Writes out what is gathered, ends a line left open on a terminal (so the
// shell's prompt starts a line of its own) and restores the terminal's
// settings and colours as they were found. Safe to call more than once.
// Called by endProgram.
void stopConsole();

void printText(std::string_view t);
// The same as printText("."), for the progress dot of one step of the
// work: a long file shows one a line, so they are counted and go out
// together, before anything else is printed.
void printProgressDot();
// The same as printProgressDot, `count` times.
void printProgressDots(int count);
void printLine(std::string_view t);
void printNumber(std::int16_t value);

// As printText, for a text the user typed (a name from the command line):
// on a UTF-8 terminal its UTF-8 characters are shown as typed, each taking
// one column, and only bytes that form no character are shown as code page
// 437; elsewhere exactly as printText.
void printTypedText(std::string_view t);

// Writes lines that end with LF alone, as they are: no glyphs, no colours,
// no fit rule. For --help and --version, which Linux tools answer so.
void printPlainLines(std::string_view lines);

// Prints the question as printLine does. When standard input is a terminal
// and standard output is not, it is also shown on standard error where that
// is a terminal, so the user sees what is asked. Until questionAnswered, a
// continue after a stop shows it on the terminal again.
void askQuestion(std::string_view question);
void questionAnswered();

// For a line written to a terminal on standard error about what the
// program waits on (a lock): a continue after a stop shows it there again,
// as it shows a question, until questionAnswered or another question.
void showOnStandardErrorAgainAfterStops(std::string_view line);

// Writes out what is gathered now. A device fault on redirected output
// raises 57 once; after that nothing more goes out.
void flushConsole();

// From now on a device fault on redirected output loses the output, as a
// full disk does, instead of raising 57. Called once the job's change to
// its file is in place for good: the fault can no longer keep the old file
// then, and must not fail a job that was done.
void stopFailingOnOutputFaults();

// Foreground 0 to 31, background 0 to 15; anything else raises 5. 16 to 31
// blink; a background of 8 to 15 is shown as 0 to 7. Foreground 7 and
// background 0 are the terminal's default colours.
void setTextColours(int foreground, int background);

// For the second-failure report: true when standard input and output are
// both the terminal.
bool consoleIsInteractive();

}  // namespace kelvndr
