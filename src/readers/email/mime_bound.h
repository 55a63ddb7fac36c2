// What libetpan's MIME parse is given of a saved e-mail: the message with
// what would cost it more than linear time or its stack left out, and, when
// asked, ended after the first part that is plain text to quote.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kelvndr {

// libetpan parses nested parts by recursion and rescans the rest of the
// message at each level, so its cost grows with the square of the depth:
// parts nested deeper than this are left out.
inline constexpr int maxPartNesting = 32;

// The bytes to parse: the message's first `length` bytes from `start` on,
// or `kept` when something in them is left out.
struct MimeInput {
  std::optional<std::string> kept;
  std::size_t start = 0;
  std::size_t length = 0;
  bool ended = false;  // ended after a part that looks like the plain text

  std::string_view of(std::string_view message) const {
    return kept ? std::string_view(*kept) : message.substr(start, length - start);
  }
};

// The message (its header block first, then its body) with the bodies of
// parts nested deeper than maxPartNesting left out, and every header field
// whose comments nest too deep for libetpan's recursive parse of them
// (header_values.h) left out. The fields of the header block that come
// before its first MIME field (Content-*, MIME-Version) are left out too:
// the MIME parse makes nothing of them, and its reading of the addresses
// and dates among them is most of what it costs on a small message. (Each
// field line of the block is one libetpan reads as a field, so the block
// still ends where it did.) Parts are found as MIME has them: by the
// boundaries of multipart parts, whose Content-Type libetpan reads, and the
// messages of message/rfc822 parts. With `endAfterPlainText`, the bytes end
// before the boundary line after the first part, in the order of the file,
// that is text/plain, no attachment and in no message/rfc822 part, as far
// as its own fields tell: the search of the parse (plain_text.h) goes no
// further, and the parse is spared the attachments after it.
MimeInput boundedForMimeParse(std::string_view message, bool endAfterPlainText);

}  // namespace kelvndr
