#include "app/name_quoting.h"

#include <cstring>

#include "text/utf8_decoder.h"

namespace kelvndr {

namespace {

// Bytes that a shell would take apart or expand: the name needs quotes.
constexpr char shellSpecial[] = " \t!\"$&'()*;<=>?[\\]^`{|}";
// Special only as the first byte of a word.
constexpr char specialFirst[] = "#~";
// What a double-quoted text may not hold.
constexpr char specialInDoubleQuotes[] = "\"$\\`!";

struct NamedEscape {
  unsigned char byte;
  char letter;
};
constexpr NamedEscape namedEscapes[] = {{'\a', 'a'}, {'\b', 'b'}, {'\t', 't'}, {'\n', 'n'},
                                        {'\v', 'v'}, {'\f', 'f'}, {'\r', 'r'}};

bool has(const char* set, char c) {
  return c != '\0' && std::strchr(set, c) != nullptr;
}

// How many bytes from i form one shown character; 0 when the byte at i must
// be escaped.
std::size_t shownLength(const Text& name, std::size_t i, bool utf8) {
  const auto b = static_cast<unsigned char>(name[i]);
  if (b >= 0x20 && b < 0x7F) return 1;
  if (b < 0x80 || !utf8) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(name.data());
  return utf8CharacterLength(p + i, name.size() - i);
}

void appendEscape(Text& out, unsigned char b) {
  out += '\\';
  for (const NamedEscape& e : namedEscapes) {
    if (e.byte == b) {
      out += e.letter;
      return;
    }
  }
  out += static_cast<char>('0' + (b >> 6));
  out += static_cast<char>('0' + ((b >> 3) & 7));
  out += static_cast<char>('0' + (b & 7));
}

void appendSingleQuoted(Text& out, char c) {
  if (c == '\'') {
    out += "'\\''";
  } else {
    out += c;
  }
}

// Runs of shown characters in '...', runs of escaped bytes in $'...'.
Text withEscapes(const Text& name, bool utf8) {
  enum class Run { none, shown, escaped } run = Run::none;
  Text out;
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t n = shownLength(name, i, utf8);
    const Run wanted = n > 0 ? Run::shown : Run::escaped;
    if (wanted != run) {
      if (run != Run::none) out += '\'';
      out += wanted == Run::shown ? "'" : "$'";
      run = wanted;
    }
    if (n == 0) {
      appendEscape(out, static_cast<unsigned char>(name[i]));
      ++i;
      continue;
    }
    for (std::size_t k = 0; k < n; ++k) appendSingleQuoted(out, name[i + k]);
    i += n;
  }
  out += '\'';
  return out;
}

}  // namespace

Text quotedName(const Text& name, bool utf8) {
  if (name.empty()) return "''";
  bool special = has(specialFirst, name[0]);
  bool singleQuote = false;
  bool doubleQuotable = true;
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t n = shownLength(name, i, utf8);
    if (n == 0) return withEscapes(name, utf8);
    special = special || has(shellSpecial, name[i]);
    singleQuote = singleQuote || name[i] == '\'';
    doubleQuotable = doubleQuotable && !has(specialInDoubleQuotes, name[i]);
    i += n;
  }
  if (!special) return name;
  if (singleQuote && doubleQuotable) return "\"" + name + "\"";
  return withEscapes(name, utf8);  // no byte to escape: one '...' run
}

}  // namespace kelvndr
