// Quote mode's layout: the quoted message as a function of the lines read
// and the header fields: the banner line, three centred intro lines, an
// empty line, and the quote box around the message lines that the copy
// rules select. Nothing here reads or writes a file.
//
// In a UTF-8 file the banner and the box are the same characters in UTF-8,
// and the intro lines are centred by their columns.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "base/text.h"
#include "base/vocabulary.h"
#include "message/message_fields.h"
#include "readers/capture/capture_header.h"
#include "readers/capture/line_store.h"
#include "text/utf8_text.h"

namespace kelvndr {

// The banner and the already-processed marker (29 blanks, then the banner),
// which is the first line of every quoted message. The console shows the
// code page 437 banner whatever the file.
Text banner(Encoding encoding = Encoding::cp437);
Text processedMarker(Encoding encoding = Encoding::cp437);

// Whether `line` is the marker in that encoding.
bool isProcessedMarker(std::string_view line, Encoding encoding);

// The copy of the message lines into the quote box, step by step in order:
// each step writes one slot, but the one that ends the copy, which writes
// nothing. Every step shows a dot. A slot past the lines read is the empty
// text, so a copy that runs past the last line stays in bounds.
//
// The steps go in stretches, each handed to `stretch` as it is taken:
// stretch(first, count) stands for `count` steps in a row that write slots
// first to first + count - 1, and stretch(0, 1) for the step that ends the
// copy. A stretch ends where the next step would drop an empty line or end
// the copy. In the header, so that a long message's steps cost no call
// each.
template <typename Stretch>
void forEachCopyStretch(const LineStore& store, Stretch&& stretch) {
  const int lineCount = store.count();
  const int firstPass = half(lineCount - firstMessageLine);
  int index = firstMessageLine;
  // The steps are counted on from the first pass's to lineCount; a step
  // after the first pass that would start at the last line ends the copy.
  for (int counter = std::min(1, firstPass + 1); counter <= lineCount;) {
    if (counter > firstPass && index == lineCount) {
      stretch(0, 1);
      return;
    }
    // A step that meets an empty line drops it and writes the line after it.
    if (store.emptyAt(index)) ++index;
    int more = store.filledFrom(index + 1, lineCount - counter);
    const int stepsToLast = lineCount - index;
    if (stepsToLast >= 1 && stepsToLast <= more && counter + stepsToLast > firstPass)
      more = stepsToLast - 1;
    stretch(index, more + 1);
    index += more + 1;
    counter += more + 1;
  }
}

// The lines around the box's message lines, in the fields' encoding: before
// them the marker line, the three centred intro lines, an empty line and the
// box top; after them the box bottom. They are made together, in one text.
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
