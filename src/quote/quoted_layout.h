// Quote mode's frame: the lines around the box's message lines, as a
// function of the header fields: the marker line, three centred intro
// lines, an empty line and the box top before them; the box bottom after.
// Nothing here reads or writes a file.
//
// In a UTF-8 file the marker and the box are the same characters in UTF-8,
// and the intro lines are centred by their columns.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "base/vocabulary.h"
#include "message/message.h"

namespace kelvndr {

// The lines around the box's message lines, in the fields' encoding. They
// are made together, in one text.
class QuoteFrame {
 public:
  static constexpr std::size_t headLineCount = 6;

  explicit QuoteFrame(const MessageFields& fields);

  // Line `i`, 0 to 5, of the lines before the message lines.
  std::string_view headLine(std::size_t i) const { return line(i); }
  std::string_view bottomLine() const { return line(headLineCount); }

 private:
  std::string_view line(std::size_t i) const {
    return std::string_view(text_).substr(starts_[i], starts_[i + 1] - starts_[i]);
  }

  Text text_;  // the lines, one after the other
  // Where each line starts in text_, and where the last one ends.
  std::array<std::size_t, headLineCount + 2> starts_{};
};

}  // namespace kelvndr
