#include "text/line_splitting.h"

#include <algorithm>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvndr {

namespace {

constexpr char carriageReturn = '\r';
constexpr char lineFeed = '\n';
constexpr char endOfFileByte = 26;

const char* find(const char* from, const char* to, char c) {
  return static_cast<const char*>(std::memchr(from, c, static_cast<std::size_t>(to - from)));
}

constexpr std::size_t windowSize = 64;

// Bit k set where p[k] is c or d, for the 64 bytes at p.
template <char c, char d = c>
std::uint64_t marksOf(const char* p) {
#if defined(__SSE2__)
  const __m128i sought = _mm_set1_epi8(c);
  const __m128i alsoSought = _mm_set1_epi8(d);
  std::uint64_t marks = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    const __m128i found =
        c == d ? _mm_cmpeq_epi8(bytes, sought)
               : _mm_or_si128(_mm_cmpeq_epi8(bytes, sought), _mm_cmpeq_epi8(bytes, alsoSought));
    marks |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(found)))
             << (16 * k);
  }
  return marks;
#else
  std::uint64_t marks = 0;
  for (std::size_t k = 0; k < windowSize; ++k) {
    marks |= std::uint64_t{p[k] == c || p[k] == d} << k;
  }
  return marks;
#endif
}

// The line ends of a CR LF file: a CR or an LF ends a line.
std::uint64_t endMarksOf(const char* p, LineEnds ends) {
  return ends == LineEnds::lf ? marksOf<lineFeed>(p) : marksOf<carriageReturn, lineFeed>(p);
}

}  // namespace

std::size_t countOf(std::string_view data, char c) {
  const char* p = data.data();
  const std::size_t n = data.size();
  std::size_t count = 0;
  std::size_t at = 0;
#if defined(__SSE2__)
  // Each byte lane counts its matches down from zero (a comparison gives
  // -1 for true) for up to 255 steps; the lanes are then summed.
  const __m128i sought = _mm_set1_epi8(c);
  while (at + 16 <= n) {
    __m128i lanes = _mm_setzero_si128();
    const std::size_t runEnd = std::min(n - 15, at + 255 * 16);
    for (; at < runEnd; at += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(bytes, sought));
    }
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
#endif
  for (; at < n; ++at) count += p[at] == c;
  return count;
}

LineTally tallyLines(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  // Lone LFs less CRs, as DataSurvey counts them, and every LF.
  std::int64_t balance = 0;
  std::size_t lineFeeds = 0;
  auto oneByte = [&](std::size_t at) {
    const bool afterReturn = at > 0 && p[at - 1] == carriageReturn;
    balance += (p[at] == lineFeed && !afterReturn) - (p[at] == carriageReturn);
    lineFeeds += p[at] == lineFeed;
  };
  std::size_t at = 0;
  if (n > 0) oneByte(at++);
#if defined(__SSE2__)
  // As in DataSurvey::feed, thirty-two bytes a step; one byte lane adds up
  // the lone LFs less the CRs, another the LFs, within -126..126 over a run
  // of 63 steps.
  constexpr std::size_t half = 16;
  constexpr std::size_t step = 2 * half;
  const __m128i returns = _mm_set1_epi8(carriageReturn);
  const __m128i feeds = _mm_set1_epi8(lineFeed);
  while (at + step <= n) {
    __m128i balanceLanes = _mm_setzero_si128();
    __m128i feedLanes = _mm_setzero_si128();
    const auto add = [&](const unsigned char* block) {
      const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
      const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block - 1));
      const __m128i feed = _mm_cmpeq_epi8(here, feeds);
      const __m128i loneFeed = _mm_andnot_si128(_mm_cmpeq_epi8(before, returns), feed);
      balanceLanes =
          _mm_add_epi8(balanceLanes, _mm_sub_epi8(_mm_cmpeq_epi8(here, returns), loneFeed));
      feedLanes = _mm_sub_epi8(feedLanes, feed);
    };
    const std::size_t runEnd = std::min(n, at + 63 * step);
    for (; at + step <= runEnd; at += step) {
      add(p + at);
      add(p + at + half);
    }
    alignas(16) signed char lanes[half];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), balanceLanes);
    for (const signed char lane : lanes) balance += lane;
    const __m128i sums = _mm_sad_epu8(feedLanes, _mm_setzero_si128());
    lineFeeds += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
#endif
  for (; at < n; ++at) oneByte(at);
  LineTally tally{balance > 0 ? LineEnds::lf : LineEnds::crLf, 0};
  if (tally.ends == LineEnds::lf) {
    // Each LF ends a line, and the bytes after the last one are one more.
    tally.lines = lineFeeds + (n > 0 && bytes.back() != lineFeed);
  } else {
    for (LineCursor cursor(bytes, tally.ends, false); !cursor.atEnd(); cursor.next()) ++tally.lines;
  }
  return tally;
}

std::string_view dataOf(std::string_view bytes) {
  const char* end = find(bytes.data(), bytes.data() + bytes.size(), endOfFileByte);
  return end == nullptr ? bytes : bytes.substr(0, static_cast<std::size_t>(end - bytes.data()));
}

void DataSurvey::feed(std::string_view block) {
  if (block.empty()) return;
  const auto* p = reinterpret_cast<const unsigned char*>(block.data());
  const std::size_t n = block.size();
  auto oneByte = [&](std::size_t at, bool afterReturn) {
    balance_ += (p[at] == lineFeed && !afterReturn) - (p[at] == carriageReturn);
    sawEndOfFileByte_ = sawEndOfFileByte_ || p[at] == endOfFileByte;
  };
  oneByte(0, endsInReturn_);
  unsigned char lowest = p[0];
  unsigned char highest = p[0];
  std::size_t at = 1;
#if defined(__SSE2__)
  // Thirty-two bytes a step, in two halves. Each byte lane adds up its lone
  // LFs less its CRs, which stays within -126..126 over a run of 63 steps;
  // its lowest and highest byte tell of NULs and of bytes above 127, and
  // another lane notes a byte 26.
  constexpr std::size_t half = 16;
  constexpr std::size_t step = 2 * half;
  const __m128i returns = _mm_set1_epi8(carriageReturn);
  const __m128i lineFeeds = _mm_set1_epi8(lineFeed);
  __m128i lowestLanes = _mm_set1_epi8(static_cast<char>(lowest));
  __m128i highestLanes = lowestLanes;
  const __m128i endsOfFile = _mm_set1_epi8(endOfFileByte);
  __m128i endOfFileLanes = _mm_setzero_si128();
  // Comparisons give -1 for true.
  auto balanceOf = [&](const unsigned char* bytes) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes - 1));
    const __m128i loneLineFeed =
        _mm_andnot_si128(_mm_cmpeq_epi8(before, returns), _mm_cmpeq_epi8(here, lineFeeds));
    lowestLanes = _mm_min_epu8(lowestLanes, here);
    highestLanes = _mm_max_epu8(highestLanes, here);
    endOfFileLanes = _mm_or_si128(endOfFileLanes, _mm_cmpeq_epi8(here, endsOfFile));
    return _mm_sub_epi8(_mm_cmpeq_epi8(here, returns), loneLineFeed);
  };
  while (at + step <= n) {
    __m128i balance = _mm_setzero_si128();
    const std::size_t runEnd = std::min(n, at + 63 * step);
    for (; at + step <= runEnd; at += step) {
      balance = _mm_add_epi8(balance, _mm_add_epi8(balanceOf(p + at), balanceOf(p + at + half)));
    }
    alignas(16) signed char lanes[half];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), balance);
    for (const signed char lane : lanes) balance_ += lane;
  }
  alignas(16) unsigned char lows[half];
  alignas(16) unsigned char highs[half];
  _mm_store_si128(reinterpret_cast<__m128i*>(lows), lowestLanes);
  _mm_store_si128(reinterpret_cast<__m128i*>(highs), highestLanes);
  lowest = *std::min_element(lows, lows + half);
  highest = *std::max_element(highs, highs + half);
  sawEndOfFileByte_ = sawEndOfFileByte_ || _mm_movemask_epi8(endOfFileLanes) != 0;
#endif
  for (; at < n; ++at) {
    oneByte(at, p[at - 1] == carriageReturn);
    lowest = std::min(lowest, p[at]);
    highest = std::max(highest, p[at]);
  }
  endsInReturn_ = p[n - 1] == carriageReturn;
  sawNul_ = sawNul_ || lowest == 0;
  sawByteAbove127_ = sawByteAbove127_ || highest > 127;
}

LineEnds DataSurvey::lineEnds() const {
  return balance_ > 0 ? LineEnds::lf : LineEnds::crLf;
}

std::string_view lineEndBytes(LineEnds ends) {
  return ends == LineEnds::lf ? "\n" : "\r\n";
}

Encoding encodingOfAsciiData(LineEnds ends) {
  return ends == LineEnds::lf ? Encoding::utf8 : Encoding::cp437;
}

LineCursor::LineCursor(std::string_view data, LineEnds ends, bool dataHoldsNul)
    : data_(data), ends_(ends), dataHoldsNul_(dataHoldsNul) {
  if (data_.empty()) return;
  found_ = data_.size() >= windowSize ? marksAt(0) : marksAtLast(0);
}

std::uint64_t LineCursor::marksAt(std::size_t at) const {
  return endMarksOf(data_.data() + at, ends_);
}

// The last bytes are looked at in a copy, which no line end follows.
std::uint64_t LineCursor::marksAtLast(std::size_t at) const {
  char last[windowSize] = {};
  std::memcpy(last, data_.data() + at, data_.size() - at);
  return endMarksOf(last, ends_);
}

LineSpan LineCursor::next() {
  // The cursor's state is worked on in locals: a byte of the data read
  // through a char pointer could otherwise be taken to change it.
  const char* const bytes = data_.data();
  const std::size_t size = data_.size();
  const bool lfFile = ends_ == LineEnds::lf;
  std::size_t window = window_;
  std::uint64_t found = found_;
  const std::size_t from = next_;
  std::size_t end = size;
  std::size_t after = size;
  for (;;) {
    while (found == 0 && size - window > windowSize) {
      window += windowSize;
      found = size - window >= windowSize ? marksAt(window) : marksAtLast(window);
    }
    if (found == 0) break;
    const std::size_t at = window + static_cast<std::size_t>(__builtin_ctzll(found));
    found &= found - 1;
    // The second byte of the line end before, which may fall in this
    // window or at the start of the next.
    if (at < from) continue;
    after = at + 1;
    if (lfFile) {
      // A CR right before the LF belongs to the line end.
      end = at > from && bytes[at - 1] == carriageReturn ? at - 1 : at;
      break;
    }
    // The other of CR and LF right after the one that ends the line belongs
    // to its end: CR LF and LF CR are one end each.
    end = at;
    const char other = bytes[at] == carriageReturn ? lineFeed : carriageReturn;
    if (after < size && bytes[after] == other) ++after;
    break;
  }
  window_ = window;
  found_ = found;
  next_ = after;
  const bool hasNul = dataHoldsNul_ && find(bytes + from, bytes + end, '\0') != nullptr;
  return {from, end, after, hasNul};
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
