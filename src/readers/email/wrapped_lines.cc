#include "readers/email/wrapped_lines.h"

#include "text/line_wrapping.h"

namespace kelvndr {

BoxLines wrappedLines(BoxLines lines, LineWrapper& wrapper) {
  // A line of no more bytes than columns takes no more columns (no
  // character takes more columns than bytes): most mail needs no wrapping,
  // and is given back as it is.
  const auto wide = [](std::string_view line) {
    return line.size() > static_cast<std::size_t>(wrappedColumns);
  };
  bool anyWide = false;
  for (const std::string_view line : lines) anyWide = anyWide || wide(line);
  if (!anyWide) return lines;
  BoxLines out;
  out.reserve(lines.size(), 0);
  PiecesAsLines pieces(out);
  for (const std::string_view line : lines) {
    if (wide(line))
      wrapper.wrapLine(line, pieces);
    else
      out.add(line);
  }
  return out;
}

}  // namespace kelvndr
