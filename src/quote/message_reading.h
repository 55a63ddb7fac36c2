// Quote mode, first half: reads the captured message file into the line
// store (its header's fields: quote/capture_header.h; the question that
// follows: quote/question.h).
#pragma once

#include <string_view>

#include "base/vocabulary.h"
#include "files/line_files.h"
#include "quote/quoted_layout.h"
#include "readers/capture/line_store.h"

namespace kelvndr {

// The file number of the message file while it is read.
inline constexpr int messageFile = 1;

// Reads the message file named `name` into `store`, showing the banner and
// a dot a line; closes it and hands on the state of the file that was
// read, whose bytes the lines stored are views into. A name that the
// rules find may be given as the command tail and as typed.
FileSnapshot readMessage(LineFiles& files, const GivenName& name, LineStore& store);
FileSnapshot readMessage(LineFiles& files, const Text& fileName, const Text& typedName,
                         LineStore& store);

// readMessage in two steps. openMessage opens the file and reads its bytes,
// showing the banner and the start of the reading line; the state it gives
// is the reading's, good while the file is open. readCaptureLines puts a
// capture's lines into `store`, a dot each, ends the line, and closes the
// file, handing on its state.
const FileSnapshot& openMessage(LineFiles& files, const GivenName& name);
FileSnapshot readCaptureLines(LineFiles& files, LineStore& store);

// The reading of a file of another kind (quote/message_kinds.h): a dot for
// each of its lines by the line-end rules `ends`, and the reading line's
// end. Its lines are not kept: its reader has taken what it quotes.
void showLinesRead(std::string_view fileBytes, LineEnds ends);

}  // namespace kelvndr
