// The lines of a message's box as the tests compare them: the walk of its
// copy (message/message.h), each line that is written as a text without its
// line end, the steps that write nothing left out.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "base/vocabulary.h"
#include "message/message.h"

namespace kelvndr::testing {

// Walks the message's lines: it is done once.
inline std::vector<Text> boxLineTexts(const Message& message) {
  const std::string_view lineEnd = lineEndBytes(message.lineEnds);
  std::vector<Text> lines;
  std::array<BoxStep, 7> steps;  // a few at a time, so that the walk resumes
  for (std::size_t n = message.lines->next(steps); n > 0; n = message.lines->next(steps)) {
    for (std::size_t i = 0; i < n; ++i) {
      std::string_view bytes = steps[i].bytes;
      if (steps[i].kind == BoxStep::Kind::none) continue;
      if (steps[i].kind == BoxStep::Kind::endedLine) bytes.remove_suffix(lineEnd.size());
      lines.emplace_back(bytes);
    }
  }
  return lines;
}

}  // namespace kelvndr::testing
