#include "files/line_splitting.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace kelvndr {

namespace {

constexpr char carriageReturn = '\r';
constexpr char lineFeed = '\n';
constexpr char endOfFileByte = 26;

const char* find(const char* from, const char* to, char c) {
  return static_cast<const char*>(std::memchr(from, c, static_cast<std::size_t>(to - from)));
}

// The last byte of the line so far that is not a NUL is a line feed.
bool followsLineFeed(const char* lineStart, const char* at) {
  while (at > lineStart && at[-1] == '\0') --at;
  return at > lineStart && at[-1] == lineFeed;
}

}  // namespace

std::string_view dataOf(std::string_view bytes) {
  const char* end = find(bytes.data(), bytes.data() + bytes.size(), endOfFileByte);
  return end == nullptr ? bytes : bytes.substr(0, static_cast<std::size_t>(end - bytes.data()));
}

LineEnds lineEndsOf(std::string_view data) {
  const char* const stop = data.data() + data.size();
  const bool anyReturn = find(data.data(), stop, carriageReturn) != nullptr;
  return !anyReturn && find(data.data(), stop, lineFeed) != nullptr ? LineEnds::lf : LineEnds::crLf;
}

std::string_view lineEndBytes(LineEnds ends) {
  return ends == LineEnds::lf ? "\n" : "\r\n";
}

LineSpan nextLine(std::string_view data, std::size_t from, LineEnds ends, bool dataHoldsNul) {
  const char* const start = data.data() + from;
  const char* const stop = data.data() + data.size();
  const char* end = stop;
  std::size_t next = data.size();
  if (ends == LineEnds::lf) {
    if (const char* lf = find(start, stop, lineFeed)) {
      end = lf;
      next = static_cast<std::size_t>(lf + 1 - data.data());
    }
  } else {
    // A CR that follows a line feed is a character: look for the next one.
    for (const char* at = start; at < stop;) {
      const char* cr = find(at, stop, carriageReturn);
      if (cr == nullptr) break;
      if (followsLineFeed(start, cr)) {
        at = cr + 1;
        continue;
      }
      end = cr;
      const char* after = cr + 1;
      if (after < stop && *after == lineFeed) ++after;
      next = static_cast<std::size_t>(after - data.data());
      break;
    }
  }
  const bool hasNul = dataHoldsNul && find(start, end, '\0') != nullptr;
  return {from, static_cast<std::size_t>(end - data.data()), next, hasNul};
}

std::size_t lengthWithoutNuls(std::string_view data, const LineSpan& line) {
  const std::size_t length = line.end - line.begin;
  if (!line.hasNul) return length;
  const char* p = data.data() + line.begin;
  return length - static_cast<std::size_t>(std::count(p, p + length, '\0'));
}

void appendWithoutNuls(std::string_view data, const LineSpan& line, std::string& out) {
  const char* p = data.data() + line.begin;
  const char* const stop = data.data() + line.end;
  while (p < stop) {
    const char* nul = find(p, stop, '\0');
    const char* runEnd = nul ? nul : stop;
    out.append(p, static_cast<std::size_t>(runEnd - p));
    p = nul ? nul + 1 : stop;
  }
}

}  // namespace kelvndr
