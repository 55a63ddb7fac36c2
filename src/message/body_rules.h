// The rules for a body's lines that every reader of another kind than the
// capture applies before it boxes them: the signature goes, from the last
// line that starts one to the end, and so do the lines of only blanks at
// both ends of what is left. What only one kind has (an offline save's tear
// and origin lines) stays with its reader.
#pragma once

#include <cstddef>
#include <string_view>

#include "message/ascii.h"

namespace kelvndr {

// The lines that start a signature: "-- " (RFC 3676's signature rule), and
// for an offline save "--" too, as its readers write it.
enum class SignatureStarts { dashDashBlank, alsoDashDash };

inline bool startsSignature(std::string_view line, SignatureStarts starts) {
  return line == "-- " || (starts == SignatureStarts::alsoDashDash && line == "--");
}

// Lines `first` up to (not including) `last` of a body.
struct BodyLines {
  std::size_t first = 0;
  std::size_t last = 0;
};

// The lines of `lines` (anything with size() and operator[] giving text)
// that are boxed.
template <typename Lines>
BodyLines boxedBodyLines(const Lines& lines, SignatureStarts starts) {
  std::size_t last = lines.size();
  for (std::size_t i = lines.size(); i-- > 0;) {
    if (startsSignature(lines[i], starts)) {
      last = i;
      break;
    }
  }
  while (last > 0 && isBlankLine(lines[last - 1])) --last;
  std::size_t first = 0;
  while (first < last && isBlankLine(lines[first])) ++first;
  return {first, last};
}

}  // namespace kelvndr
