// The readers of each kind of message quote mode reads, asked in turn: a
// saved e-mail (readers/email), an offline mail reader's save
// (readers/offline), and last the capture (readers/capture), the kind the
// program was made for, which takes every file the others decline.
//
// A reader of another kind is given every byte of the file and tells
// whether the file is of its kind. If not, it declines and the next reader
// is asked. A file of its kind it either reads into a Message or refuses
// (error 65) with the circumstance that says why; quote mode reports the
// refusal once the file has been read and named.
#pragma once

#include <string_view>
#include <variant>

#include "base/errors.h"
#include "message/message.h"

namespace kelvndr {

struct FileSnapshot;  // files/file_snapshot.h

struct NotThisKind {};

using MessageReading = std::variant<NotThisKind, Circumstance, Message>;

// A reader of another kind. It must decline a capture at little cost, and
// read any bytes at all in linear time and memory without failing: it
// raises nothing but 14 (no memory left).
using BytesReader = MessageReading (*)(std::string_view fileBytes);

// The message in the file read, or the refusal of it: the first answer of
// a reader that does not decline, the readers asked in the order of the
// table in message_readers.cc. The reading shows a dot for each line of the
// file, by the capture's line rules (readers/capture/capture_reader.h), and
// raises what the capture's reading raises.
MessageReading readMessage(const FileSnapshot& file);

}  // namespace kelvndr
