// RFC 2047 encoded words in header values, decoded by libetpan, and the
// charset hook through which libetpan converts text with ICU.
#pragma once

#include <string>
#include <string_view>

namespace kelvndr {

// Hands libetpan's conversions to ICU (text/charsets.h), with U+FFFD for
// bad bytes: its own converter writes '?' for them, and glibc's iconv, its
// fallback, loads converters from the host at run time, which a static
// program cannot rely on. Called before any of libetpan's decoding.
void useIcuForLibetpan();

// The phrase (a header value, unfolded) as UTF-8, its encoded words decoded
// and the blanks between two adjacent encoded words dropped. Bytes outside
// encoded words are UTF-8, U+FFFD for those that are not. An encoded word
// that cannot be decoded (a charset ICU does not know, base64 that is not
// base64) is kept as written.
std::string decodedPhrase(std::string_view phrase);

}  // namespace kelvndr
