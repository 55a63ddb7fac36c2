// The text of a saved e-mail that is quoted: its first plain-text part.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "message/message.h"

namespace kelvndr {

// The text of the message (header block first): its first part, in the
// order of the file, that is text/plain and no attachment and that holds a
// line once the signature and the blank lines at both ends are left out;
// when there is none, the first such part inside a forwarded message
// (message/rfc822). Parts as mime_bound.h finds them; one without a
// Content-Type that libetpan can read is text/plain in US-ASCII. The text
// is decoded from its transfer encoding (base64, quoted-printable) and
// converted from its charset to UTF-8. US-ASCII and unlabelled text that is
// well-formed UTF-8 is taken as UTF-8; bytes not valid in the charset, and
// those of an unknown charset that are not UTF-8, become U+FFFD. The text
// is split into lines at LF, a CR before it dropped, its NULs dropped; the
// signature from the last line "-- " on and the lines of only blanks and
// tabs at both ends are left out. Nothing when the message has no such
// part.
std::optional<BoxLines> plainTextLines(std::string_view message);

// The lines of a UTF-8 text by those rules.
BoxLines boxLinesOf(std::string_view text);

}  // namespace kelvndr
