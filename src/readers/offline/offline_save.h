// Messages saved by an offline mail reader (MultiMail's save command on a
// QWK, Blue Wave, OMEN, SOUP or OPX packet): quoted by their labels.
//
// A save begins with a record header (save_header.h) whose labels include
// From, and Date or Subj; a UTF-8 byte order mark before it is passed over.
// Its lines are those of the file's line-end rules (files/line_splitting.h)
// over the whole file: as in an e-mail, a byte 26 ends nothing.
// A save whose data is well-formed UTF-8 is read as UTF-8, any other as
// Latin-1, the reader's default (a save made with its console set to code
// page 437 is read as Latin-1 too: such a save is to be converted first).
//
// The fields, by label, the value being what follows column 9:
//   - date: Date, as `MM-DD-YYYY HH:MM` when it reads as an RFC 5322
//     date-time (a SOUP save's), as written otherwise (QWK's `12-25-24
//     09:15`);
//   - author: From;
//   - subject: Subj, upper-cased.
// In each, control characters (0 to 31, 127 to 159) become blanks, blanks
// at both ends go, and the value is cut by columns (date 55, author 71,
// subject 67) without the blanks left at its end. A missing label gives
// the empty field.
//
// The box holds the body as save_body.h selects it. "Save all" writes
// every message of an area into one file, each after an empty line: a
// record header right after an empty line of the body is such a second
// message, and the file is refused.
#pragma once

#include <string_view>

#include "readers/message_readers.h"

namespace kelvndr {

// The reader of readers/message_readers.h: the message that `fileBytes`, a file's
// every byte, hold when they are such a save; NotThisKind when they are
// not; moreThanOneMessage for a save of several. A save of more text than
// the line store holds for a captured message raises 14.
MessageReading readOfflineSave(std::string_view fileBytes);

}  // namespace kelvndr
