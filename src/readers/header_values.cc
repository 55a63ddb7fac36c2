/*
 * Counts how deep a value's comments nest before libetpan's recursive parser sees them, then cuts
 * them out by that parser.
 */
#include "readers/header_values.h"

#include <libetpan/libetpan.h>

namespace kelvndr {

bool commentsNestWithinBound(std::string_view value) {
  int depth = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c == '\\') {
      ++i;
    } else if (c == '(') {
      if (++depth > maxCommentNesting) return false;
    } else if (c == ')' && depth > 0) {
      // A stray ')' at depth 0 is not counted, or it would let later comments nest past the bound.
      --depth;
    }
  }
  return true;
}

std::optional<std::string> withoutComments(std::string_view value) {
  if (!commentsNestWithinBound(value)) return std::nullopt;
  std::string unfolded(value);
  for (char& c : unfolded)
    if (c == '\r' || c == '\n') c = ' ';

  std::string out;
  out.reserve(unfolded.size());
  std::size_t i = 0;
  while (i < unfolded.size()) {
    if (unfolded[i] != '(') {
      out += unfolded[i++];
      continue;
    }
    std::size_t end = i;
    // A parse that takes nothing also fails: `i` would stay put and the loop never end.
    if (mailimf_cfws_parse(unfolded.data(), unfolded.size(), &end) != MAILIMF_NO_ERROR || end <= i)
      return std::nullopt;
    out += ' ';
    i = end;
  }
  return out;
}

}  // namespace kelvndr
