// Quote mode, first half: reads the message file into the line store, takes
// the date, author and subject fields from its header, refuses a file that
// was quoted before, and asks whether to go on.
#pragma once

#include "base/vocabulary.h"

namespace kelvndr {

struct MessageFields {
  Text date;     // line 3, columns 7 to 35, trailing blanks removed
  Text author;   // line 4, the same
  Text subject;  // line 6, the same, then upper-cased
};

// The banner and the already-processed marker (29 blanks, then the banner).
Text banner();
Text processedMarker();

// The header fields of the lines in the line store.
MessageFields headerFields();

// Quote mode for the file named `fileName` (the command tail), typed as
// `typedName`.
void runQuoteMode(const Text& fileName, const Text& typedName);

}  // namespace kelvndr
