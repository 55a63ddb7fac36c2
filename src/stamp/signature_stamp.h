// Stamp mode: appends an empty line and a centred signature stamp naming the
// user, with the date and time, to the file named before the '+'.
//
// The stamp is written in the encoding of the file (text/utf8_text.h): in
// code page 437 to a new, empty or code page 437 file, in UTF-8 to a UTF-8
// file, centred there by its columns.
#pragma once

#include "base/vocabulary.h"
#include "files/file_access.h"
#include "text/utf8_text.h"

namespace kelvndr {

// What the command line gives stamp mode.
struct StampRequest {
  Text fileName;             // as the command tail has it (upper-cased)
  Text typedFileName;        // as it was typed: a file that is created takes this case
  Text userName;             // everything after the '+', as the command tail has it
  bool typedInUtf8 = false;  // the locale is UTF-8: the name is UTF-8 text
  // typedFileName names an existing entry exactly: that entry is stamped,
  // whatever the name holds (files/file_names.h).
  bool exactFileName = false;
};

// The user name as the stamp of a file of this encoding shows it. In code
// page 437: its first 29 characters, a name typed in UTF-8 converted to
// code page 437. In UTF-8: the characters of the name (a byte above 127
// that begins no UTF-8 character, and every one typed outside a UTF-8
// locale, as its code page 437 character), upper-cased, while their
// columns add up to at most 29.
Text stampName(const StampRequest& request, Encoding encoding);

// The stamp text for a user name: two 174s (two U+00AB in UTF-8),
// " Written by ", the name, " on ", the date, " at ", the time, a blank and
// two 175s (two U+00BB).
Text stampText(const Text& userName, Encoding encoding = Encoding::cp437);

// Appends the stamp; a file that begins with a UTF-16 or UTF-32 byte order
// mark is refused (65) before anything is shown or written.
void runStampMode(const FileAccess& access, const StampRequest& request);

}  // namespace kelvndr
