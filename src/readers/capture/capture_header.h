// The header of a captured message: where its date, author and subject
// stand, where the message itself begins, and the reading of the fields.
//
// A capture's lines, counted from 1 (slot 1 of the line store):
//   line 3   the date     columns 7 to 35
//   line 4   the author   columns 7 to 35
//   line 6   the subject  columns 7 to 35
//   line 8   the first line of the message, the first the box may hold
// In a UTF-8 file the columns are the characters after the first six while
// their columns add up to at most 29.
#pragma once

#include "message/message.h"
#include "readers/capture/line_store.h"
#include "text/utf8_text.h"

namespace kelvndr {

inline constexpr int captureDateLine = 3;
inline constexpr int captureAuthorLine = 4;
inline constexpr int captureSubjectLine = 6;
inline constexpr int captureFieldFirstColumn = 7;
inline constexpr int captureFieldLastColumn = 35;
inline constexpr int captureFieldColumns = captureFieldLastColumn - captureFieldFirstColumn + 1;
inline constexpr int firstMessageLine = 8;

// The header fields of the lines in the store, read in the encoding of
// their file: in a UTF-8 file the fields count characters and columns. Each
// is its columns without the blanks at their end; the subject is then
// upper-cased.
MessageFields headerFields(const LineStore& store, Encoding encoding = Encoding::cp437);

}  // namespace kelvndr
