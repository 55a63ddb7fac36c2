// The separator line that begins each message of an mbox file.
#pragma once

#include <optional>
#include <string_view>

#include "base/vocabulary.h"

namespace kelvndr {

// The date of `line` when it is an mbox separator; nothing otherwise. A
// separator is "From ", the sender (no blank in it), blanks, then the date
// as asctime writes it: a day name and a month name of three letters (in
// any case), the day (1 to 31), hh:mm or hh:mm:ss, an optional zone (one
// to five letters, or a sign and four digits), a four-digit year; blanks
// between them. After the year the line ends, or a blank follows and
// anything (a numeric zone, "remote from HOST"). The date is the field
// `MM-DD-YYYY HH:MM`, as mail_date.h gives it. ("From " lines of any other
// form stand in mail texts: mbox writers that count messages by these
// lines and Content-Length leave them as they are.)
std::optional<Text> mboxSeparatorDate(std::string_view line);

inline bool isMboxSeparator(std::string_view line) {
  return mboxSeparatorDate(line).has_value();
}

// The mboxrd escape undone: each line of `message` made of one or more '>'
// and then "From " loses one '>'. Lines end at LF.
std::string withMboxrdEscapesUndone(std::string_view message);

// Whether `message` holds a line that withMboxrdEscapesUndone changes.
bool holdsMboxrdEscape(std::string_view message);

}  // namespace kelvndr
