#include "readers/offline/save_body.h"

namespace kelvndr {

namespace {

using Lines = std::span<const std::string_view>;

bool isBlank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

bool isSignatureStart(std::string_view line) {
  return line == "--" || line == "-- ";
}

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
  while (!lines.empty() && isBlank(lines.back())) lines = lines.first(lines.size() - 1);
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
  while (!body.empty() && isBlank(body.front())) body = body.subspan(1);
  for (std::size_t at = body.size(); at > 0; --at) {
    if (isSignatureStart(body[at - 1])) {
      body = body.first(at - 1);
      break;
    }
  }
  body = withoutBlankEnd(body);
  while (endsWith(body, isSeenBy)) body = withoutLast(body);
  if (endsWith(body, isOrigin)) body = withoutLast(body);
  if (endsWith(body, isTearLine)) body = withoutLast(body);
  return body;
}

}  // namespace kelvndr
