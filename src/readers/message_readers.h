// The kinds of message quote mode reads besides the capture (a saved
// e-mail, an offline mail reader's save), each by a reader of its own.
//
// A reader is given every byte of the file and tells whether the file is of
// its kind. If not, it declines and the next reader is asked; a file that
// every reader declines is a capture, read line by line as ever. A file of
// its kind it either reads into a BoxedMessage or refuses (error 65) with
// the circumstance that says why; quote mode reports the refusal once the
// file has been read and named.
#pragma once

#include <string_view>
#include <variant>

#include "base/errors.h"
#include "message/message.h"

namespace kelvndr {

struct NotThisKind {};

using KindReading = std::variant<NotThisKind, Circumstance, BoxedMessage>;

// A reader of one kind. It must decline a capture at little cost, and read
// any bytes at all in linear time and memory without failing: it raises
// nothing but 14 (no memory left).
using KindReader = KindReading (*)(std::string_view fileBytes);

// The first answer of a reader that does not decline, the readers asked in
// the order of the table in message_kinds.cc; NotThisKind when all decline.
KindReading readOtherKind(std::string_view fileBytes);

}  // namespace kelvndr
