// The walk over a saved e-mail's MIME parts: where each part of a
// multipart and each forwarded message begins and ends, found line by line
// in one pass, so that libetpan is handed only the fields and the body of a
// part that is read, never a multipart (which it would end at a line that
// merely begins with "-" when it is cut short, and which costs it far more
// than its size when it is large).
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

struct mailmime_content;

namespace kelvndr {

// Parts nested deeper than this (multiparts and forwarded messages) are
// not read.
inline constexpr int maxPartNesting = 32;

// A field's parameters after this many are left out before libetpan reads
// the field (each costs it a list entry and two copies).
inline constexpr int maxFieldParameters = 32;

// A part that is neither a multipart nor a forwarded message, as the walk
// hands it over.
struct LeafPart {
  // The body: after the empty line that ends the part's header, up to the
  // line end before the delimiter line that ends the part (or the end of
  // the message). Empty for a part that is only header fields.
  std::string_view body;
  // Its first Content-Type as libetpan reads it; nullptr when the part has
  // none or one that cannot be read (text/plain then, RFC 2045's default).
  const mailmime_content* content = nullptr;
  int encoding = 0;         // its first Content-Transfer-Encoding, a MAILMIME_MECHANISM_*
  bool attachment = false;  // its first Content-Disposition says attachment
  int forwardDepth = 0;     // how many message/rfc822 parts it lies inside
};

// Visits each leaf part of the message (header block first, then body) in
// the order of the file until `visit` returns true. Parts are found as MIME
// has them: a delimiter is a line of "--", an open multipart's boundary and
// optional blanks, a closing one ends in "--" after the boundary; a line
// with anything else after the boundary is text. A multipart's boundary may
// be written as RFC 2231 has it (boundary*=, boundary*0=...). A part of a
// multipart/digest without a Content-Type is a message/rfc822. Only the
// first Content-Type, Content-Transfer-Encoding and Content-Disposition of
// each header are read; a field whose comments nest too deep
// (header_values.h) counts as absent. A header line that is no field (a
// part's text right after its delimiter) begins the body.
void walkParts(std::string_view message, const std::function<bool(const LeafPart&)>& visit);

}  // namespace kelvndr
