/*
 * Folds only A to Z, whatever the locale, so the bytes of a UTF-8 character match only themselves.
 */
#include "message/ascii.h"

#include <cstddef>

namespace kelvndr {

namespace {

char lowered(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  // Keeps the loop below from reading past the end of s.
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (lowered(s[i]) != lowered(prefix[i])) return false;
  return true;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && startsWithNoCase(a, b);
}

}  // namespace kelvndr
