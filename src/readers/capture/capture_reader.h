// The capture reader: a captured message (readers/capture/capture_header.h)
// read line by line into the line store, the last reader of the table
// (readers/message_readers.h), which declines no file.
//
// A capture's data is the file's bytes before the first byte 26; its lines
// are found by the rules of text/line_splitting.h, and it is UTF-8 when
// its data is (text/utf8_text.h; ASCII with LF line ends is UTF-8), else
// code page 437.
#pragma once

#include <string_view>

#include "files/file_snapshot.h"
#include "readers/capture/line_store.h"
#include "readers/message_readers.h"
#include "text/line_splitting.h"
#include "text/utf8_text.h"

namespace kelvndr {

// Reads the capture in `file`, a dot for each line as it goes: its fields,
// and the lines the copy rule takes, as a view into the file's bytes,
// which it shares. Raises 14 when the data does not end within the most
// that is read or the store is full, 5 for a line longer than the longest
// (text/line_splitting.h). Refuses a file that begins with a UTF-16 or
// UTF-32 byte order mark (text/byte_order_marks.h); a file this program
// has quoted already is read, and marked so.
MessageReading readCapture(const FileSnapshot& file);

// A capture's data, and what one pass over it tells.
struct CaptureData {
  std::string_view data;  // the bytes before the first byte 26
  LineEnds lineEnds = LineEnds::crLf;
  bool holdsNul = false;
  Encoding encoding = Encoding::cp437;
};

// The data of a capture whose file holds `bytes`; 14 when it does not end
// within the most that is read.
CaptureData captureDataOf(std::string_view bytes);

// The data's lines into `store` (which views into the file's bytes), a dot
// each; 5 for a line longer than the longest, 14 when the store is full.
void readCaptureLines(const CaptureData& capture, LineStore& store);

// The bytes that the readers of other kinds are given: all of the file, or
// nothing of a file too large to have been read whole.
std::string_view wholeFileBytes(const FileSnapshot& file);

// The reading of a file of another kind: a dot for each of its lines by the
// capture's line rules, and the line ends they find.
LineEnds showLinesRead(std::string_view fileBytes);

}  // namespace kelvndr
