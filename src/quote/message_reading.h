// Quote mode, first half: reads the message file into the line store, takes
// the date, author and subject fields from its header, and asks whether to
// go on.
#pragma once

#include "base/vocabulary.h"
#include "files/line_files.h"
#include "quote/line_store.h"
#include "quote/quoted_layout.h"

namespace kelvndr {

// The file number of the message file while it is read.
inline constexpr int messageFile = 1;

// The header fields of the lines in the store, read in the encoding of
// their file: in a UTF-8 file the fields count characters and columns.
MessageFields headerFields(const LineStore& store, Encoding encoding = Encoding::cp437);

// Reads the message file named `fileName` (typed as `typedName`) into
// `store`, showing the banner and a dot a line; gives the state of the file
// that was read. It is openMessage, then readCaptureLines.
FileSnapshot readMessage(LineFiles& files, const Text& fileName, const Text& typedName,
                         LineStore& store);

// Opens the message file and reads its bytes, showing the banner and the
// start of the reading line.
FileSnapshot openMessage(LineFiles& files, const Text& fileName, const Text& typedName);

// The lines of a capture into `store`, a dot each, and the reading line's end.
void readCaptureLines(LineFiles& files, const FileSnapshot& snapshot, LineStore& store);

// The reading of a file of another kind: a dot for each of its lines by
// the file's line-end rules, and the reading line's end. Its lines are not
// kept: its reader has taken what it quotes.
void showLinesRead(std::string_view fileBytes, LineEnds ends);

// Asks whether to go on and waits for the answer. Enter: true; Esc, Ctrl-C
// from a terminal (console/keyboard.h: the program then ends by SIGINT) or
// the end of input: false. Other keys are ignored.
bool userGoesOn();

}  // namespace kelvndr
