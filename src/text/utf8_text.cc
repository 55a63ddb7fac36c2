#include "text/utf8_text.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/errors.h"
#include "base/text.h"
#include "text/cp437.h"
#include "text/utf8_decoder.h"

namespace kelvndr {

namespace {

using Lead = Utf8Lead;
constexpr const std::array<Lead, 256>& leads = utf8Leads;

constexpr std::uint64_t highBits = 0x8080808080808080u;

// Eight bytes as a word whose lowest byte is the first in memory.
std::uint64_t word(const unsigned char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

// The top bits of 32 bytes: 0 when they are all ASCII.
std::uint64_t block(const unsigned char* p) {
  return (word(p) | word(p + 8) | word(p + 16) | word(p + 24)) & highBits;
}

// One character after the other from p until `limit` (at most `end`) is
// reached: where the character at or past `limit` begins, or where the
// first one that is malformed or cut short by `end` begins (before
// `limit`).
const unsigned char* skipCharacters(const unsigned char* p, const unsigned char* end,
                                    const unsigned char* limit, bool& aboveAscii) {
  while (p < limit) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    const Lead lead = leads[*p];
    if (lead.length == 0 || end - p < lead.length) return p;
    if (p[1] < lead.secondLow || p[1] > lead.secondHigh) return p;
    if (lead.length > 2 && (p[2] & 0xC0) != 0x80) return p;
    if (lead.length > 3 && (p[3] & 0xC0) != 0x80) return p;
    aboveAscii = true;
    p += lead.length;
  }
  return p;
}

// Whether the 32 bytes at p are ASCII and well-formed two-byte characters
// (longer characters are left to skipCharacters). `pending` is not 0 when
// the byte before them began a two-byte character, and is set so for the
// last of them. Flags of the bytes: `high` 1xxxxxxx, `first` 11xxxxxx,
// `continuation` 10xxxxxx; a first byte must not be 111xxxxx (a longer
// character) nor C0 or C1 (overlong), and must be followed by a
// continuation, which nothing else may be.
//
// Word by word: each byte's flag in its top bit, the next byte's 8 bits up.
bool asciiAndTwoByteWords(const unsigned char* p, std::uint64_t& pending) {
  std::uint64_t wrong = 0;
  for (int at = 0; at < 32; at += 8) {
    const std::uint64_t w = word(p + at);
    const std::uint64_t high = w & highBits;
    const std::uint64_t bit6 = (w << 1) & highBits;
    const std::uint64_t bit5 = (w << 2) & highBits;
    const std::uint64_t bits4To1 = ((w << 3) | (w << 4) | (w << 5) | (w << 6)) & highBits;
    const std::uint64_t first = high & bit6;
    const std::uint64_t continuation = high & ~bit6;
    wrong |= (first & bit5) | (first & ~bits4To1) | (continuation ^ ((first << 8) | pending));
    pending = first >> 56;
  }
  return wrong == 0;
}

#if defined(__SSE2__)
// The same with SSE2: each byte's flag one bit of a mask, the next byte's
// one bit up.
std::uint32_t topBits(__m128i low, __m128i high) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(low)) |
         static_cast<std::uint32_t>(_mm_movemask_epi8(high)) << 16;
}

bool asciiAndTwoByteVectors(const unsigned char* p, std::uint64_t& pending) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  const __m128i a1 = _mm_add_epi8(a, a);  // each byte one bit up: bit 6 on top
  const __m128i b1 = _mm_add_epi8(b, b);
  const __m128i a2 = _mm_add_epi8(a1, a1);
  const __m128i b2 = _mm_add_epi8(b1, b1);
  const __m128i lowBitOff = _mm_set1_epi8(static_cast<char>(0xFE));
  const __m128i c0 = _mm_set1_epi8(static_cast<char>(0xC0));
  const std::uint32_t high = topBits(a, b);
  const std::uint32_t bit6 = topBits(a1, b1);
  const std::uint32_t bit5 = topBits(a2, b2);
  const std::uint32_t overlong = topBits(_mm_cmpeq_epi8(_mm_and_si128(a, lowBitOff), c0),
                                         _mm_cmpeq_epi8(_mm_and_si128(b, lowBitOff), c0));
  const std::uint32_t first = high & bit6;
  const std::uint32_t continuation = high & ~bit6;
  const std::uint32_t wrong = (first & bit5) | overlong |
                              (continuation ^ ((first << 1) | static_cast<std::uint32_t>(pending)));
  pending = first >> 31;
  return wrong == 0;
}
#endif

using BlockCheck = bool (*)(const unsigned char*, std::uint64_t&);

// Where the well-formed UTF-8 from p on ends: at `end`, or at the first
// character that is malformed or cut short by `end`. Sets aboveAscii when it
// passes a character above ASCII. The bytes are looked at 32 at a time:
// plain ASCII is passed at once, ASCII with two-byte characters (accented
// Latin, Greek, Cyrillic) is checked by `check` without a look at each
// byte, and only a block that holds a longer character, or a fault, is gone
// through character by character.
template <BlockCheck check>
const unsigned char* skipWellFormed(const unsigned char* p, const unsigned char* end,
                                    bool& aboveAscii) {
  std::uint64_t pending = 0;
  for (;;) {
    if (pending == 0) {
      while (end - p >= 64 && (block(p) | block(p + 32)) == 0) p += 64;
      while (end - p >= 32 && block(p) == 0) p += 32;
    }
    if (end - p < 32) break;
    std::uint64_t carried = pending;
    if (check(p, carried)) {
      aboveAscii = true;
      pending = carried;
      p += 32;
      continue;
    }
    // From the character that begins at or before the block.
    const unsigned char* const from = pending != 0 ? p - 1 : p;
    const unsigned char* const past = skipCharacters(from, end, p + 32, aboveAscii);
    if (past < p + 32) return past;
    p = past;
    pending = 0;
  }
  return skipCharacters(pending != 0 ? p - 1 : p, end, end, aboveAscii);
}

#if defined(__SSE2__)
constexpr BlockCheck fastestCheck = asciiAndTwoByteVectors;
#else
constexpr BlockCheck fastestCheck = asciiAndTwoByteWords;
#endif

const unsigned char* bytesOf(std::string_view t) {
  return reinterpret_cast<const unsigned char*>(t.data());
}

// One character of a UTF-8 text: its code point and its length. A byte that
// begins no character counts as a character of its own.
struct Character {
  char32_t codePoint;
  std::size_t length;
  bool wellFormed;
};

Character characterAt(std::string_view t, std::size_t at) {
  const Utf8Character c = decodeUtf8(bytesOf(t) + at, t.size() - at);
  if (c.length == 0) return {static_cast<unsigned char>(t[at]), 1, false};
  return {c.codePoint, c.length, true};
}

}  // namespace

void EncodingCheck::add(std::string_view piece) {
  if (malformed_) return;
  const unsigned char* p = bytesOf(piece);
  const unsigned char* const end = p + piece.size();
  if (partialCount_ > 0) {
    const std::size_t length = leads[partial_[0]].length;
    const std::size_t take = std::min({length - partialCount_, sizeof partial_ - partialCount_,
                                       static_cast<std::size_t>(end - p)});
    std::memcpy(partial_ + partialCount_, p, take);
    partialCount_ += take;
    p += take;
    if (partialCount_ < length) return;
    if (skipCharacters(partial_, partial_ + length, partial_ + length, aboveAscii_) !=
        partial_ + length) {
      malformed_ = true;
      return;
    }
    partialCount_ = 0;
  }
  const unsigned char* const stop = skipWellFormed<fastestCheck>(p, end, aboveAscii_);
  if (stop == end) return;
  const auto left = static_cast<std::size_t>(end - stop);
  // A character begun here may end in the next piece; it is checked whole
  // once it has come.
  if (leads[*stop].length == 0 || left >= leads[*stop].length) {
    malformed_ = true;
    return;
  }
  std::memcpy(partial_, stop, left);
  partialCount_ = left;
}

Encoding EncodingCheck::encoding() const {
  return !malformed_ && partialCount_ == 0 && aboveAscii_ ? Encoding::utf8 : Encoding::cp437;
}

Encoding encodingOf(std::string_view data) {
  EncodingCheck check;
  check.add(data);
  return check.encoding();
}

Encoding encodingOfByWords(std::string_view data) {
  bool aboveAscii = false;
  const unsigned char* const end = bytesOf(data) + data.size();
  const bool wellFormed =
      skipWellFormed<asciiAndTwoByteWords>(bytesOf(data), end, aboveAscii) == end;
  return wellFormed && aboveAscii ? Encoding::utf8 : Encoding::cp437;
}

Text inEncoding(std::string_view cp437, Encoding encoding) {
  return encoding == Encoding::utf8 ? utf8FromCp437(cp437) : Text(cp437);
}

void appendInEncoding(Text& out, std::string_view cp437, Encoding encoding) {
  if (encoding == Encoding::utf8) {
    out += utf8FromCp437(cp437);
  } else {
    out += cp437;
  }
}

int characterColumns(char32_t c) {
  const auto codePoint = static_cast<utf8proc_int32_t>(c);
  const utf8proc_category_t category = utf8proc_category(codePoint);
  if (category == UTF8PROC_CATEGORY_MN || category == UTF8PROC_CATEGORY_ME) return 0;
  return utf8proc_charwidth(codePoint) == 2 ? 2 : 1;
}

int textColumns(std::string_view utf8) {
  int columns = 0;
  for (std::size_t at = 0; at < utf8.size();) {
    const Character c = characterAt(utf8, at);
    columns += c.wellFormed ? characterColumns(c.codePoint) : 1;
    at += c.length;
  }
  return columns;
}

std::string_view afterCharacters(std::string_view utf8, int count) {
  std::size_t at = 0;
  for (int taken = 0; taken < count && at < utf8.size(); ++taken)
    at += characterAt(utf8, at).length;
  return utf8.substr(at);
}

Text leftColumns(std::string_view utf8, int columns) {
  std::size_t at = 0;
  int used = 0;
  while (at < utf8.size()) {
    const Character c = characterAt(utf8, at);
    used += c.wellFormed ? characterColumns(c.codePoint) : 1;
    if (used > columns) break;
    at += c.length;
  }
  return Text(utf8.substr(0, at));
}

Text upperCaseUtf8(std::string_view utf8) {
  Text upper;
  upper.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const Character c = characterAt(utf8, at);
    if (c.wellFormed) {
      utf8proc_uint8_t bytes[4];
      const utf8proc_ssize_t length =
          utf8proc_encode_char(utf8proc_toupper(static_cast<utf8proc_int32_t>(c.codePoint)), bytes);
      upper.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    } else {
      upper += utf8[at];
    }
    at += c.length;
  }
  return upper;
}

Text centreIn(const Text& t, Encoding encoding) {
  if (encoding == Encoding::cp437) return centre(t);
  Text centred(centringBlanks(t, encoding), ' ');
  centred += t;
  return centred;
}

std::size_t centringBlanks(std::string_view t, Encoding encoding) {
  const int width = encoding == Encoding::utf8 ? textColumns(t) : static_cast<int>(t.size());
  const int blankCount = half(lineWidth - width);
  if (blankCount < 0 ||
      t.size() + static_cast<std::size_t>(blankCount) > static_cast<std::size_t>(maxTextLength))
    raiseError(ErrorNumber::illegalFunctionCall);
  return static_cast<std::size_t>(blankCount);
}

}  // namespace kelvndr
