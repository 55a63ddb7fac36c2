// Quote mode, first half: reads the captured message file into the line
// store (its header's fields: quote/capture_header.h; the question that
// follows: quote/question.h).
#pragma once

#include <string_view>

#include "base/vocabulary.h"
#include "files/line_files.h"
#include "quote/line_store.h"
#include "quote/quoted_layout.h"

namespace kelvndr {

// The file number of the message file while it is read.
inline constexpr int messageFile = 1;

// Reads the message file named `name` into `store`, showing the banner and
// a dot a line; gives the state of the file that was read. A name that the
// rules find may be given as the command tail and as typed.
FileSnapshot readMessage(LineFiles& files, const GivenName& name, LineStore& store);
FileSnapshot readMessage(LineFiles& files, const Text& fileName, const Text& typedName,
                         LineStore& store);

// readMessage in two steps. openMessage opens the file and reads its bytes,
// showing the banner and the start of the reading line; readCaptureLines
// puts a capture's lines into `store`, a dot each, and ends the line.
FileSnapshot openMessage(LineFiles& files, const GivenName& name);
void readCaptureLines(LineFiles& files, const FileSnapshot& snapshot, LineStore& store);

// The reading of a file of another kind (quote/message_kinds.h): a dot for
// each of its lines by the line-end rules `ends`, and the reading line's
// end. Its lines are not kept: its reader has taken what it quotes.
void showLinesRead(std::string_view fileBytes, LineEnds ends);

}  // namespace kelvndr
