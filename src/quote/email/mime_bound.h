// What libetpan's MIME parse is given of a saved e-mail: the message with
// what would cost it more than linear time or its stack left out.
#pragma once

#include <string>
#include <string_view>

namespace kelvndr {

// libetpan parses nested parts by recursion and rescans the rest of the
// message at each level, so its cost grows with the square of the depth:
// parts nested deeper than this are left out.
inline constexpr int maxPartNesting = 32;

// The message (its header block first, then its body) with the
// bodies of parts nested deeper than maxPartNesting left out, and every
// header field whose comments nest too deep for libetpan's recursive parse
// of them (header_values.h) left out. Parts are found as MIME has them:
// the boundaries of multipart parts, whose Content-Type libetpan reads, and
// the messages of message/rfc822 parts.
std::string boundedForMimeParse(std::string_view message);

}  // namespace kelvndr
