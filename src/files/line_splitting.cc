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
  LineEndCounter counter;
  counter.feed(data);
  return counter.lineEnds();
}

// Sixteen bytes compared at once (a GCC and Clang vector; plain SSE2 on
// x86-64): each lane of a comparison is 0 or 255, so subtracting it counts.
using ByteLanes = unsigned char __attribute__((vector_size(16)));
constexpr std::size_t laneCount = sizeof(ByteLanes);

void LineEndCounter::feed(std::string_view block) {
  if (block.empty()) return;
  const auto* p = reinterpret_cast<const unsigned char*>(block.data());
  const std::size_t n = block.size();
  returns_ += p[0] == carriageReturn;
  lineFeeds_ += p[0] == lineFeed;
  returnLineFeeds_ += endsInReturn_ && p[0] == lineFeed;
  std::size_t at = 1;
  // Counts in byte lanes, added up before any lane can pass 255.
  while (at + laneCount <= n) {
    ByteLanes returns{};
    ByteLanes lineFeeds{};
    ByteLanes pairs{};
    const std::size_t runEnd = std::min(n, at + 255 * laneCount);
    for (; at + laneCount <= runEnd; at += laneCount) {
      ByteLanes here;
      ByteLanes before;
      std::memcpy(&here, p + at, laneCount);
      std::memcpy(&before, p + at - 1, laneCount);
      const auto isLineFeed = reinterpret_cast<ByteLanes>(here == lineFeed);
      returns -= reinterpret_cast<ByteLanes>(here == carriageReturn);
      lineFeeds -= isLineFeed;
      pairs -= isLineFeed & reinterpret_cast<ByteLanes>(before == carriageReturn);
    }
    for (std::size_t lane = 0; lane < laneCount; ++lane) {
      returns_ += returns[lane];
      lineFeeds_ += lineFeeds[lane];
      returnLineFeeds_ += pairs[lane];
    }
  }
  for (; at < n; ++at) {
    returns_ += p[at] == carriageReturn;
    lineFeeds_ += p[at] == lineFeed;
    returnLineFeeds_ += p[at] == lineFeed && p[at - 1] == carriageReturn;
  }
  endsInReturn_ = p[n - 1] == carriageReturn;
}

LineEnds LineEndCounter::lineEnds() const {
  return lineFeeds_ - returnLineFeeds_ > returns_ ? LineEnds::lf : LineEnds::crLf;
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
      // A CR right before the LF belongs to the line end; any other CR is a
      // character of the line.
      end = lf > start && lf[-1] == carriageReturn ? lf - 1 : lf;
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
