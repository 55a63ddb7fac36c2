// A message of a kind other than the capture (a saved e-mail, a message
// saved by an offline mail reader), as its reader hands it to quote mode:
// the fields and the lines that go into the box as they are, with none of
// the capture's copy rules. It is always written as UTF-8.
#pragma once

#include <vector>

#include "base/vocabulary.h"
#include "quote/message_fields.h"

namespace kelvndr {

struct BoxedMessage {
  MessageFields fields;     // in UTF-8
  std::vector<Text> lines;  // the box's lines in UTF-8, without line ends
};

}  // namespace kelvndr
