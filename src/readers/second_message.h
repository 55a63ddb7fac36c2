// The one rule by which a saved file holds more than one message, for the
// readers of readers/message_readers.h whose files may hold several (an mbox, an
// offline reader's "save all"): a message that begins right after an empty
// line.
#pragma once

#include <cstddef>
#include <string_view>

namespace kelvndr {

// Whether a line of `lines` (a range of std::string_view, the text's lines
// in order) right after an empty line is one at which `beginsAt(index,
// line)` says a message begins; `index` counts the lines of the range.
template <typename Lines, typename BeginsAt>
bool holdsSecondMessage(const Lines& lines, BeginsAt&& beginsAt) {
  bool afterEmpty = false;
  std::size_t index = 0;
  for (const std::string_view line : lines) {
    if (afterEmpty && beginsAt(index, line)) return true;
    afterEmpty = line.empty();
    ++index;
  }
  return false;
}

}  // namespace kelvndr
