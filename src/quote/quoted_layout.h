// Quote mode, second half: rewrites the message file as the quoted message:
// the banner line, three centred intro lines, an empty line, and the quote
// box around the message lines that the copy rules select.
#pragma once

#include <vector>

#include "quote/message_reading.h"

namespace kelvndr {

// The copy of the message lines into the quote box: one entry a step, in
// order, each the slot that the step writes, or 0 for the step that ends the
// copy and writes nothing. Every step shows a dot. A slot past the lines
// read is the empty text, so a copy that runs past the last line stays in
// bounds.
std::vector<int> copySteps(const LineStore& store);

// Every line of the quoted message, in order.
std::vector<Text> quotedLines(const LineStore& store, const MessageFields& fields);

// Rewrites the file that `snapshot` was read from, as long as it still holds
// what was read (70 otherwise), showing its progress.
void writeQuotedMessage(const FileSnapshot& snapshot, const LineStore& store,
                        const MessageFields& fields);

}  // namespace kelvndr
