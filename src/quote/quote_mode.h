// Quote mode: reads the message, refuses one that was quoted before, asks
// whether to go on, and on Enter rewrites the file as the quoted message.
#pragma once

#include "base/vocabulary.h"
#include "files/line_files.h"
#include "message/message.h"
#include "quote/quoted_layout.h"
#include "readers/capture/line_store.h"

namespace kelvndr {

// Quote mode for the file named `name` (the command tail, as the console
// shows it, and as typed): read, refuse or ask, rewrite on Enter. A file
// that begins with a UTF-16 or UTF-32 byte order mark is refused (65)
// once it has been read, before the question. A file of another kind than
// the capture (quote/message_kinds.h) is read by its reader: refused (65)
// at the same point, or quoted from its fields and box lines.
void runQuoteMode(LineFiles& files, const GivenName& name);

// Rewrites the file that `snapshot` was read from, as long as it still holds
// what was read (70 otherwise), showing its progress. The rewrite holds the
// snapshot, and so the bytes the store's lines are views into, until it is
// done.
void writeQuotedMessage(LineFiles& files, FileSnapshot snapshot, const LineStore& store,
                        const MessageFields& fields);

// The same for a message of another kind (quote/message_kinds.h): its
// fields and box lines, in UTF-8, each line ended by `snapshot`'s rules.
void writeBoxedMessage(LineFiles& files, FileSnapshot snapshot, BoxedMessage message);

}  // namespace kelvndr
