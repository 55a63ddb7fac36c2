#include "text/wrapping_measures.h"

#include <unicode/ustring.h>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/utf8_decoder.h"
#include "text/utf8_text.h"

namespace kelvndr::wrapping {
namespace {

// One character of the text at `at`: its length (a byte that begins none
// is one) and its columns. ASCII, most of mail, without a table look-up.
struct Step {
  std::size_t length;
  int columns;
};

Step characterAt(std::string_view text, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data() + at);
  if (*p < 0x80) return {1, 1};
  const Utf8Character c = decodeUtf8(p, text.size() - at);
  if (c.length == 0) return {1, 1};
  return {c.length, characterColumns(c.codePoint)};
}

// A byte above ASCII that begins no character: a step of one byte.
bool isIllFormedStep(std::string_view text, std::size_t at, Step step) {
  return step.length == 1 && static_cast<unsigned char>(text[at]) >= 0x80;
}

}  // namespace

// Eight bytes looked at together while they are ASCII.
std::size_t asciiRun(std::string_view text, std::size_t at, std::size_t most) {
  const std::size_t limit = std::min(most, text.size() - at);
  std::size_t n = 0;
  for (std::uint64_t eight = 0; n + 8 <= limit; n += 8) {
    std::memcpy(&eight, text.data() + at + n, 8);
    if ((eight & 0x8080808080808080u) != 0) break;
  }
  while (n < limit && static_cast<unsigned char>(text[at + n]) < 0x80) ++n;
  return n;
}

int columnsOf(std::string_view text) {
  int columns = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t ascii = asciiRun(text, at, text.size());
    columns += static_cast<int>(ascii);
    at += ascii;
    if (at == text.size()) break;
    const Step c = characterAt(text, at);
    columns += c.columns;
    at += c.length;
  }
  return columns;
}

bool isWellFormedFrom(std::string_view text, std::size_t at) {
  while (at < text.size()) {
    at += asciiRun(text, at, text.size() - at);
    if (at == text.size()) break;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data() + at);
    const std::size_t length = decodeUtf8(p, text.size() - at).length;
    if (length == 0) return false;
    at += length;
  }
  return true;
}

Reach reachWithin(std::string_view text, std::size_t from, int room) {
  Reach reach{from, 0, false};
  for (int used = 0; reach.byte < text.size();) {
    const std::size_t ascii =
        asciiRun(text, reach.byte, static_cast<std::size_t>(std::max(room - used, 0)));
    used += static_cast<int>(ascii);
    reach.byte += ascii;
    reach.units += static_cast<int32_t>(ascii);
    if (reach.byte == text.size()) break;
    const Step c = characterAt(text, reach.byte);
    if (used + c.columns > room) break;
    reach.illFormed = reach.illFormed || isIllFormedStep(text, reach.byte, c);
    used += c.columns;
    reach.byte += c.length;
    reach.units += c.length == 4 ? 2 : 1;
  }
  return reach;
}

int32_t toUtf16(std::string_view utf8, UChar* out, UErrorCode& status) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  UChar* const begin = out;
  for (std::size_t at = 0; at < n;) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; at + 16 <= n; at += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
      if (_mm_movemask_epi8(bytes) != 0) break;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
      out += 16;
    }
#endif
    for (; at < n && p[at] < 0x80; ++at) *out++ = p[at];
    std::size_t stretch = at;
    while (stretch < n && p[stretch] >= 0x80) ++stretch;
    if (stretch == at) continue;
    int32_t units = 0;
    const auto bytes = static_cast<int32_t>(stretch - at);
    u_strFromUTF8Lenient(out, bytes, &units, utf8.data() + at, bytes, &status);
    if (U_FAILURE(status)) return 0;
    out += units;
    at = stretch;
  }
  return static_cast<int32_t>(out - begin);
}

}  // namespace kelvndr::wrapping
