// The ASCII helpers every reader shares: blanks, letters compared without
// regard to case, and the UTF-8 byte order mark that a saved file may begin
// with.
#pragma once

#include <string_view>

namespace kelvndr {

inline constexpr std::string_view utf8ByteOrderMark = "\xef\xbb\xbf";

// The bytes after a UTF-8 byte order mark they begin with, or all of them.
inline std::string_view withoutUtf8ByteOrderMark(std::string_view bytes) {
  if (bytes.starts_with(utf8ByteOrderMark)) bytes.remove_prefix(utf8ByteOrderMark.size());
  return bytes;
}

inline bool isBlankOrTab(char c) {
  return c == ' ' || c == '\t';
}

// A line of nothing but blanks and tabs, or an empty one.
inline bool isBlankLine(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// ASCII letters compared without regard to case; every other byte as it
// is.
bool startsWithNoCase(std::string_view s, std::string_view prefix);
bool equalsNoCase(std::string_view a, std::string_view b);

}  // namespace kelvndr
