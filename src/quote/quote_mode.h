// Quote mode: reads the message, refuses one that was quoted before, asks
// whether to go on, and on Enter rewrites the file as the quoted message.
#pragma once

#include "files/file_access.h"
#include "files/file_names.h"
#include "files/file_snapshot.h"
#include "message/message.h"

namespace kelvndr {

// Quote mode for the file named `name` (the command tail, as the console
// shows it, and as typed): read, refuse or ask, rewrite on Enter. The file
// is read by the first of the readers (readers/message_readers.h) that
// takes it; a refusal (65) is raised once the file has been read, before
// the question.
void runQuoteMode(const FileAccess& access, const GivenName& name);

// Rewrites the file that `file` was read from as the quoted `message`, as
// long as it still holds what was read (70 otherwise), showing its
// progress. The rewrite holds the snapshot, and so the bytes a capture's
// lines are views into, until it is done.
void writeQuotedMessage(const FileAccess& access, FileSnapshot file, Message message);

}  // namespace kelvndr
