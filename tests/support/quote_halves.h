// Quote mode's two halves for the tests in this process: the message read
// from a file, as quote mode reads it, and what writeQuotedMessage is then
// given.
#pragma once

#include <utility>
#include <variant>

#include "files/file_reading.h"
#include "message/message.h"
#include "readers/capture/capture_lines.h"
#include "readers/message_readers.h"

namespace kelvndr::testing {

struct ReadMessage {
  FileSnapshot file;
  Message message;
};

// The file `name` (looked up as `typed` first) read, and the message the
// readers find in it; a refusal raises 65.
inline ReadMessage readMessageFile(const FileAccess& access, const Text& name, const Text& typed) {
  FileReading reading(access, GivenName{name, typed});
  ReadMessage read{reading.takeSnapshot(), {}};
  MessageReading found = readMessage(read.file);
  if (const Circumstance* refusal = std::get_if<Circumstance>(&found))
    raiseError(ErrorNumber::notAMessageToQuote, *refusal);
  read.message = std::get<Message>(std::move(found));
  return read;
}

// The line store of a capture's message.
inline const LineStore& captureStoreOf(const Message& message) {
  return dynamic_cast<const CaptureLines&>(*message.lines).store();
}

}  // namespace kelvndr::testing
