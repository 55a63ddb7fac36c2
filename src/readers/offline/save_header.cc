/*
 * Recognises record headers by fixed column positions and returns views into the caller's lines,
 * so the text must outlive the results. recordHeaderEnd walks label lines through labelOf up to
 * the closing rule; its result can serve as the end of the range that labelledValue searches.
 */
#include "readers/offline/save_header.h"

#include <algorithm>

#include "base/text.h"

namespace kelvndr {

namespace {

constexpr std::size_t labelColumns = 7;  // the label, right-aligned
constexpr std::size_t colonAt = 7;       // column 8, from 0
constexpr std::size_t valueFrom = 9;     // column 10, from 0
constexpr std::size_t shortestLabel = 2;

bool isRule(std::string_view line, char c) {
  return line.size() == saveRuleLength && std::ranges::all_of(line, [c](char b) { return b == c; });
}

}  // namespace

bool isRecordStart(std::string_view line) {
  return isRule(line, '=');
}

std::optional<std::string_view> labelOf(std::string_view line) {
  if (line.size() <= colonAt || line[colonAt] != ':') return std::nullopt;
  // A line ending at the colon passes, so an empty value doesn't break the header.
  if (line.size() > colonAt + 1 && line[colonAt + 1] != ' ') return std::nullopt;
  const std::string_view columns = line.substr(0, labelColumns);
  // Seven blanks give npos; clamping to 7 keeps substr from throwing and leaves an empty label,
  // refused below. "   Date" gives 3.
  const std::size_t start = std::min(columns.find_first_not_of(' '), labelColumns);
  const std::string_view label = columns.substr(start);
  if (label.size() < shortestLabel || !std::ranges::all_of(label, isAsciiLetter))
    return std::nullopt;
  return label;
}

std::string_view labelValue(std::string_view line) {
  return line.size() > valueFrom ? line.substr(valueFrom) : std::string_view();
}

std::optional<std::size_t> recordHeaderEnd(std::span<const std::string_view> lines,
                                           std::size_t first) {
  if (first >= lines.size() || !isRecordStart(lines[first])) return std::nullopt;
  std::size_t at = first + 1;
  while (at < lines.size() && labelOf(lines[at])) ++at;
  // The bounds test must precede reading lines[at].
  if (at == first + 1 || at == lines.size() || !isRule(lines[at], '-')) return std::nullopt;
  return at;
}

std::optional<std::string_view> labelledValue(std::span<const std::string_view> lines,
                                              std::size_t first, std::size_t end,
                                              std::string_view label) {
  // Requires end <= lines.size(). The match is case-sensitive, and a non-label line's nullopt
  // equals no label.
  for (std::size_t at = first; at < end; ++at)
    if (labelOf(lines[at]) == label) return labelValue(lines[at]);
  return std::nullopt;
}

}  // namespace kelvndr
