/*
 * Checks and decodes one character by its lead byte's table entry. Two stricter layers build on
 * that: one also refuses C1 controls, the next refuses ASCII as well and keeps only the length.
 */
#include "text/utf8_decoder.h"

namespace kelvndr {

Utf8Character decodeUtf8(const unsigned char* p, std::size_t left) {
  if (p[0] < 0x80) return {p[0], 1};
  const Utf8Lead lead = utf8Leads[p[0]];
  // Each lead in the table has a length of at least 2, so past this test p[1] can be read.
  if (lead.length == 0 || left < lead.length) return {0, 0};
  if (p[1] < lead.secondLow || p[1] > lead.secondHigh) return {0, 0};
  // The lead byte's own bits, then six from each byte after it.
  char32_t c = p[0] & (0x7F >> lead.length);
  for (std::size_t i = 1; i < lead.length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return {0, 0};
    c = (c << 6) | (p[i] & 0x3F);
  }
  return {c, lead.length};
}

Utf8Character decodeShownUtf8(const unsigned char* p, std::size_t left) {
  const Utf8Character c = decodeUtf8(p, left);
  if (c.codePoint >= 0x80 && c.codePoint < 0xA0) return {0, 0};
  return c;
}

std::size_t utf8CharacterLength(const unsigned char* p, std::size_t left) {
  if (p[0] < 0x80) return 0;
  return decodeShownUtf8(p, left).length;
}

}  // namespace kelvndr
