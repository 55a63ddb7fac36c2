#include "readers/offline/save_body.h"

#include "message/body_rules.h"

namespace kelvndr {

namespace {

using Lines = std::span<const std::string_view>;

bool isSeenBy(std::string_view line) {
  return line.starts_with("SEEN-BY:");
}

bool isOrigin(std::string_view line) {
  return line.starts_with(" * Origin:");
}

bool isTearLine(std::string_view line) {
  return line == "---" || line.starts_with("--- ");
}

Lines withoutBlankEnd(Lines lines) {
  while (!lines.empty() && isBlankLine(lines.back())) lines = lines.first(lines.size() - 1);
  return lines;
}

bool endsWith(Lines lines, bool (*kind)(std::string_view)) {
  return !lines.empty() && kind(lines.back());
}

// Without the last line and the blank lines then at the end.
Lines withoutLast(Lines lines) {
  return withoutBlankEnd(lines.first(lines.size() - 1));
}

}  // namespace

Lines quotedBodyLines(Lines body) {
  // The rules every reader shares (message/body_rules.h), then the save's
  // own lines at the end.
  const BodyLines kept = boxedBodyLines(body, SignatureStarts::alsoDashDash);
  body = body.subspan(kept.first, kept.last - kept.first);
  while (endsWith(body, isSeenBy)) body = withoutLast(body);
  if (endsWith(body, isOrigin)) body = withoutLast(body);
  if (endsWith(body, isTearLine)) body = withoutLast(body);
  return body;
}

}  // namespace kelvndr
