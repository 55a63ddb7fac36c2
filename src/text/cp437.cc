/*
 * Converts between code page 437 bytes and UTF-8 through one glyph table. Towards UTF-8, each
 * glyph's encoded form is computed once at compile time and looked up by byte; the way back
 * decodes a character and searches the glyphs for it. The text converters walk their input from
 * left to right and take a byte that begins no showable character on its own, so malformed input
 * never stops them.
 */
#include "text/cp437.h"

#include <array>

namespace kelvndr {

namespace {

// The glyph of every byte as the PC screen shows it. 0 is shown as a blank.
constexpr char32_t glyphs[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0-7
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 8-15
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 16-23
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 24-31
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 32-39
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 40-47
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 48-55
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 56-63
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 64-71
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 72-79
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 80-87
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 88-95
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 96-103
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 104-111
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 112-119
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 120-127
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128-135
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 136-143
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144-151
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 152-159
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160-167
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 168-175
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176-183
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 184-191
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192-199
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 200-207
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208-215
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 216-223
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224-231
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 232-239
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240-247
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 248-255
};

struct Utf8Form {
  char bytes[4];
  unsigned char size;
};

// Three bytes are enough because every glyph lies below 0x10000. 0x00E9 takes the middle branch
// and gives C3 A9; 0x20A7 takes the last one and gives E2 82 A7.
constexpr Utf8Form encode(char32_t c) {
  Utf8Form f{};
  if (c < 0x80) {
    f.bytes[0] = static_cast<char>(c);
    f.size = 1;
  } else if (c < 0x800) {
    f.bytes[0] = static_cast<char>(0xC0 | (c >> 6));
    f.bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
    f.size = 2;
  } else {
    f.bytes[0] = static_cast<char>(0xE0 | (c >> 12));
    f.bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    f.bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
    f.size = 3;
  }
  return f;
}

// Static storage lets cp437Utf8 hand out views that stay valid for the whole run.
constexpr std::array<Utf8Form, 256> utf8Forms = [] {
  std::array<Utf8Form, 256> forms{};
  for (int b = 0; b < 256; ++b) forms[static_cast<std::size_t>(b)] = encode(glyphs[b]);
  return forms;
}();

}  // namespace

// ASCII has length 0 in the lead table and so gives 0 here, which callers treat like a stray byte.
// The test against `left` must come before p[1] is read: E2 82 with only two bytes left gives 0.
std::size_t utf8CharacterLength(const unsigned char* p, std::size_t left) {
  const Utf8Lead lead = utf8Leads[p[0]];
  if (lead.length == 0 || left < lead.length) return 0;
  if (p[1] < lead.secondLow || p[1] > lead.secondHigh) return 0;
  for (std::size_t i = 2; i < lead.length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
  }
  // C2 80 to C2 9F are the C1 control codes: a terminal would act on them,
  // so they are no characters to show.
  if (p[0] == 0xC2 && p[1] < 0xA0) return 0;
  return lead.length;
}

// The size must go with the pointer, as a three-byte form is not followed by a NUL of its own.
std::string_view cp437Utf8(unsigned char b) {
  const Utf8Form& f = utf8Forms[b];
  return {f.bytes, f.size};
}

int cp437FromCodePoint(char32_t c) {
  // Plain ASCII stands for itself; byte 0 shares the blank's glyph and
  // must not be the answer for a typed blank.
  if (c >= 0x20 && c < 0x7F) return static_cast<int>(c);
  // Bytes 1 to 31 are found by their pictures, so 0x266A gives 13, while the control code 13
  // itself gives -1. So does 0x7F, since byte 127 shows 0x2302.
  for (int b = 1; b < 256; ++b) {
    if (glyphs[b] == c) return b;
  }
  return -1;
}

}  // namespace kelvndr

namespace kelvndr {

// The output is never longer than the input: a character of two to four bytes becomes one byte,
// and any other byte is copied.
std::string cp437FromUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + i;
    const std::size_t length = utf8CharacterLength(p, text.size() - i);
    if (length == 0) {
      out += static_cast<char>(p[0]);
      ++i;
      continue;
    }
    // The lead byte's own bits, then six from each byte after it.
    char32_t c = p[0] & (0x7F >> length);
    // For E2 82 A7 the mask is 0x0F and c starts as 2, then becomes 0x82 and 0x20A7, which is byte
    // 158.
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (p[k] & 0x3F);
    const int byte = cp437FromCodePoint(c);
    out += byte < 0 ? '?' : static_cast<char>(byte);
    i += length;
  }
  return out;
}

std::string utf8FromCp437(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    // Control characters must bypass the glyph table, or a CR would turn into the note sign
    // 0x266A. Byte 127 is copied too.
    if (b < 0x80) {
      out += c;
    } else {
      out += cp437Utf8(b);
    }
  }
  return out;
}

std::string utf8FromTypedUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (std::size_t i = 0; i < text.size();) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + i;
    const std::size_t length = utf8CharacterLength(p, text.size() - i);
    if (length > 0) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      // The bytes of a refused character are converted one by one: C2 85, a C1 control, becomes
      // 0x252C followed by 0x00E0.
      out += p[0] < 0x80 ? text.substr(i, 1) : cp437Utf8(p[0]);
      ++i;
    }
  }
  return out;
}

}  // namespace kelvndr
