// The text of a saved e-mail that is quoted: its first plain-text part, or
// else its first HTML part rendered as text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/errors.h"
#include "message/message.h"

namespace kelvndr {

// The lines of the text, or why there are none to quote.
using EmailText = std::variant<BoxLines, Circumstance>;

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
// tabs at both ends are left out. A text sent as format=flowed is joined
// (flowed_text.h) before those rules; then its lines wider than 79 columns
// are wrapped (wrapped_lines.h).
//
// Without such a part outside a forwarded message, the first text/html
// part outside one, and only then inside one: the first plain part with a
// line there, else the first HTML part there. The HTML is decoded the same
// way from its charset, or else from the one its <meta> names, rendered as
// text (html_text.h), and the body rules applied to its lines (an HTML
// part of no line counts as none). Refused: htmlTooComplex when that HTML
// is past the bounds of its reading; noTextToQuote when there is no such
// part.
EmailText emailText(std::string_view message);

// The lines of a UTF-8 text by those rules.
BoxLines boxLinesOf(std::string_view text);

}  // namespace kelvndr
