// The single key read: keys from a terminal in single-key mode, or bytes
// from redirected standard input. The keyboard knows nothing of the console:
// a caller that shows something before a wait for a key writes the console
// out first (flushConsole).
#pragma once

#include <optional>

#include "base/vocabulary.h"

namespace kelvndr {

// Called by whoever starts the console, with what the console found: where
// keys come from (a terminal in single-key mode, or not), and whether typed
// characters are UTF-8.
void startKeyboard(bool isTerminal, bool utf8);

// The next key: the empty text when none is waiting (on a terminal), one
// character, or code 0 and a scan code for a key that produces no character.
// With standard input redirected: the next byte, waiting for it; a line feed
// counts as Enter (13). No key at all (nullopt) once input has ended.
std::optional<Text> readKey();

// The key that answers a question: as readKey, but from a terminal the Esc
// key followed by anything that makes no key sequence with it (Esc and a
// letter typed at once, which is also what Alt with the letter sends) gives
// Esc; Ctrl-C (3) answers as Esc does and has the program end by SIGINT
// once it has ended as after Esc (interruptedAtQuestion); Ctrl-Z (26) stops
// the program as a job and gives the empty text, and the question is shown
// again when it continues. From redirected input every byte is a key.
std::optional<Text> readAnswerKey();

// Called as a question is shown (just before it is written): on a
// terminal, what was typed before it (while a message was read, or a lock
// awaited) cannot answer it, so those keys are thrown away, all but Ctrl-C
// and Ctrl-Z, which readAnswerKey then takes as if typed now (Ctrl-C alone
// when both were). Nothing is thrown away from redirected input.
void discardKeysTypedBeforeQuestion();

// While the program waits on another program (for a lock), Ctrl-C and
// Ctrl-Z typed on the terminal act at once, as the terminal's own signal
// keys: Ctrl-C ends the run by SIGINT, through the fatal-signal clean-up
// (nothing under way is kept, the terminal is put back), and Ctrl-Z stops
// it as a job until it is continued. Other keys typed meanwhile stay unread.
// Nothing when standard input is not a terminal. For the file layer's lock
// wait (files/file_access.h), so they do not raise.
void signalKeysAct() noexcept;
void signalKeysRest() noexcept;

// True once Ctrl-C has answered a question.
bool interruptedAtQuestion();

// Waits until input arrives or the time runs out, whichever comes first, so
// that a loop polling readKey uses no CPU while nothing happens.
void waitForInput(int milliseconds);

// For the second-failure report: throwing away typed-ahead keys; waiting
// for one key.
void discardTypedAhead();
void waitForAnyKey();

}  // namespace kelvndr
