// Header field values as libetpan's parsers may be given them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// startsWithNoCase and equalsNoCase, for field names, MIME types and
// charset names.
#include "message/ascii.h"

namespace kelvndr {

// libetpan parses a comment by recursion, one call a level: a value with
// comments nested deeper than this is not given to it.
inline constexpr int maxCommentNesting = 32;

// Whether the parentheses of `value`, backslash pairs passed over, nest at
// most maxCommentNesting deep.
bool commentsNestWithinBound(std::string_view value);

// The value unfolded (each CR and LF a blank) with each comment, found by
// libetpan's CFWS parse, replaced by one blank; nothing when a comment is
// not closed or nests too deep.
std::optional<std::string> withoutComments(std::string_view value);

}  // namespace kelvndr
