// Quote mode, second half: rewrites the message file as the quoted message:
// the banner line, three centred intro lines, an empty line, and the quote
// box around the message lines that the copy rules select.
#pragma once

#include <string>
#include <vector>

#include "quote/message_reading.h"

namespace kelvndr {

// One step of the copy: shows a dot, then writes the slot `slot` (copies
// nothing when `slot` is 0, the step that stops the copy).
struct CopyStep {
  int slot;
};

// The steps of the copy for `lineCount` lines read, in order; reads the line
// store to find the empty lines.
std::vector<CopyStep> copySteps(int lineCount);

// The lines of the quoted message, each to be written with a line end.
std::vector<Text> quotedMessageLines(int lineCount, const MessageFields& fields);

// Rewrites the file and ends the program.
[[noreturn]] void writeQuotedMessage(const Text& fileName, int lineCount,
                                     const MessageFields& fields);

}  // namespace kelvndr
