// Quote mode, first half: reads the message file into the line store, takes
// the date, author and subject fields from its header, refuses a file that
// was quoted before, and asks whether to go on.
#pragma once

#include "base/vocabulary.h"
#include "files/line_files.h"
#include "quote/line_store.h"

namespace kelvndr {

struct MessageFields {
  Text date;     // line 3, columns 7 to 35, trailing blanks removed
  Text author;   // line 4, the same
  Text subject;  // line 6, the same, then upper-cased
};

// The banner and the already-processed marker (29 blanks, then the banner).
Text banner();
Text processedMarker();

// The header fields of the lines in the store.
MessageFields headerFields(const LineStore& store);

// Reads the message file named `fileName` (typed as `typedName`) into
// `store`, showing the banner and a dot a line; gives the state of the file
// that was read.
FileSnapshot readMessage(const Text& fileName, const Text& typedName, LineStore& store);

// Quote mode for the file named `fileName` (the command tail), typed as
// `typedName`: read, refuse or ask, rewrite on Enter.
void runQuoteMode(const Text& fileName, const Text& typedName);

}  // namespace kelvndr
