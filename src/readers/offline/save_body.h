// Which lines of a saved message's body go into the quote box. The body is
// every line after the record header's line of '-'; the reader's and the
// network's additions at its end are left out, and the rest is quoted as
// it stands:
//
//  1. blank lines (empty, or only blanks and tabs) at the start and at the
//     end are dropped;
//  2. the signature is dropped: from the last line that is "--" or "-- "
//     (the reader strips the blank of "-- ") to the end;
//  3. then, at the end, the lines FidoNet adds: every "SEEN-BY:" line, one
//     line beginning " * Origin:" and one tear line ("---", or "--- " and
//     more), in that order from the end;
//  4. blank lines at the end are dropped again.
//
// Blank lines at the end are passed over before each step of 3 as well, so
// that an empty line between the signature and the origin line keeps
// neither.
#pragma once

#include <span>
#include <string_view>

namespace kelvndr {

// The lines of `body` that are quoted: always one run of them.
std::span<const std::string_view> quotedBodyLines(std::span<const std::string_view> body);

}  // namespace kelvndr
