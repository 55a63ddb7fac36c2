// Which files are saved e-mails: the header block at the start of the file.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace kelvndr {

// The header of a saved e-mail as found in the file's bytes.
struct EmailHeader {
  std::string_view message;  // the bytes from the header block on: what a MIME parse is given
  bool afterMboxSeparator = false;
  std::size_t bodyStart = 0;  // in `message`: the byte after the empty line that ends the block
  // The values of the first From, Date and Subject fields: the bytes after
  // the colon up to the end of the field's last line, line breaks inside.
  std::optional<std::string_view> from;
  std::optional<std::string_view> date;
  std::optional<std::string_view> subject;
};

// The header when the file is a saved e-mail; nothing otherwise. The file
// is one when, after a UTF-8 byte order mark and an mbox separator line
// ("From " not followed by a field's colon), both passed over, it begins
// with a block of field lines (a name of bytes 33 to 126 other than ':',
// optionally blanks or tabs, then ':') and continuation lines (beginning
// with a blank or a tab; not the first) that an empty line ends, and that
// holds a From field whose value holds an '@' and a Date or a Subject
// field. Lines end at LF, a CR before it dropped. Names are compared in
// any case; of a name that repeats, the first field counts.
std::optional<EmailHeader> findEmailHeader(std::string_view fileBytes);

// Whether the body of an e-mail that followed an mbox separator holds a
// second message: a line beginning with "From " right after an empty line.
bool holdsSecondMessage(std::string_view body);

}  // namespace kelvndr
