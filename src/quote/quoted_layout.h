// Quote mode, second half: rewrites the message file as the quoted message:
// the banner line, three centred intro lines, an empty line, and the quote
// box around the message lines that the copy rules select.
#pragma once

#include <string>
#include <vector>

#include "quote/message_reading.h"

namespace kelvndr {

// The copy of the message lines into the quote box, for `lineCount` lines
// read: one entry a step, in order, each the slot that the step writes, or 0
// for the step that ends the copy and writes nothing. Every step shows a dot.
// Reads the line store to find the empty lines; a slot past the lines read
// is the empty text, so a copy that runs past the last line stays in bounds.
std::vector<int> copySteps(int lineCount);

// Rewrites the file.
void writeQuotedMessage(const Text& fileName, int lineCount,
                                     const MessageFields& fields);

}  // namespace kelvndr
