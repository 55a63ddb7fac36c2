// Texts in other character sets turned into UTF-8, by ICU's converters.
#pragma once

#include <optional>
#include <string_view>

#include "base/vocabulary.h"

namespace kelvndr {

// Whether `bytes` are well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF, no sequence cut short. Plain ASCII is.
bool isWellFormedUtf8(std::string_view bytes);

// The bytes as UTF-8 with U+FFFD for each sequence that is not well-formed.
Text utf8Mended(std::string_view bytes);

// `bytes` in the character set named `charset` (an IANA or MIME name such
// as "ISO-8859-1", "windows-1252", "koi8-r" or "iso-2022-jp", in any case)
// as UTF-8; each byte or sequence not valid in the set, or with no Unicode
// character, becomes U+FFFD. Nothing when ICU knows no such set. The result
// may be longer than a Text's bound: it is for a whole message body.
std::optional<std::string> utf8FromCharset(std::string_view bytes, const char* charset);

}  // namespace kelvndr
