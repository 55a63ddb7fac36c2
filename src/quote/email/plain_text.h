// The text of a saved e-mail that is quoted: its first plain-text part.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvndr {

// The first text/plain part of the message (header block first), searched
// depth first, that is not an attachment and not inside a message/rfc822
// part, decoded from its transfer encoding (base64, quoted-printable) and
// converted from its charset to UTF-8. A part without a Content-Type that
// libetpan can read is text/plain in US-ASCII. US-ASCII and unlabelled text
// that is well-formed UTF-8 is taken as UTF-8; bytes not valid in the
// charset, and those of an unknown charset that are not UTF-8, become
// U+FFFD. Nothing when the message has no such part.
std::optional<std::string> plainTextOf(std::string_view message);

}  // namespace kelvndr
