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

// Reads the message file named `name` into `store`, showing the banner and
// a dot a line; gives the state of the file that was read. A name that the
// rules find may be given as the command tail and as typed.
FileSnapshot readMessage(LineFiles& files, const GivenName& name, LineStore& store);
FileSnapshot readMessage(LineFiles& files, const Text& fileName, const Text& typedName,
                         LineStore& store);

// Asks whether to go on and waits for the answer. Enter: true; Esc, Ctrl-C
// from a terminal (console/keyboard.h: the program then ends by SIGINT) or
// the end of input: false. Other keys are ignored.
bool userGoesOn();

}  // namespace kelvndr
