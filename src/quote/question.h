// Quote mode's question, asked once the message is read: go on or abort.
#pragma once

namespace kelvndr {

// Asks whether to go on and waits for the answer. Enter: true; Esc, Ctrl-C
// from a terminal (console/keyboard.h: the program then ends by SIGINT) or
// the end of input: false. Other keys are ignored. On a terminal only keys
// typed once the question is shown answer it, and Esc typed at once with
// another key is Esc (readAnswerKey).
bool userGoesOn();

}  // namespace kelvndr
