// Header field values as libetpan's parsers may be given them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvndr {

// Whether `s` begins with `prefix`, and whether the two are equal, ASCII
// letters in any case: for field names, MIME types and charset names.
bool startsWithNoCase(std::string_view s, std::string_view prefix);
bool equalsNoCase(std::string_view a, std::string_view b);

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
