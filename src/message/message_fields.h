// The three fields every kind of message hands to quote mode: when it was
// written, who wrote it and what it is about.
#pragma once

#include "base/vocabulary.h"
#include "text/utf8_text.h"

namespace kelvndr {

// The fields, in the encoding in which the quoted message is written: the
// capture's own, or UTF-8 for a message of another kind.
struct MessageFields {
  Text date;     // a capture: line 3, columns 7 to 35, trailing blanks removed
  Text author;   // a capture: line 4, the same
  Text subject;  // a capture: line 6, the same, then upper-cased
  Encoding encoding = Encoding::cp437;
};

}  // namespace kelvndr
