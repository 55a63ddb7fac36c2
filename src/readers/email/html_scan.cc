#include "readers/email/html_scan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>

#include "base/text.h"

namespace kelvndr {
namespace {

// The tokenizer's states inside a tag, as HTML's tokenizer has them.
enum State : std::uint8_t {
  tagName,
  beforeName,
  name,
  afterName,
  beforeValue,
  doubleQuoted,
  singleQuoted,
  unquoted,
  afterQuoted,
  selfClosing,
  stateCount,
  ended,
};

enum Kind : std::uint8_t {
  blank,
  slash,
  close,
  equals,
  doubleQuote,
  singleQuote,
  other,
  kindCount
};

// The kind of each byte: a table, as the scan asks it of every byte in a
// tag.
constexpr std::array<Kind, 256> byteKinds = [] {
  std::array<Kind, 256> kinds{};
  kinds.fill(other);
  for (const unsigned char c : {' ', '\t', '\n', '\r', '\f'}) kinds[c] = blank;
  kinds['/'] = slash;
  kinds['>'] = close;
  kinds['='] = equals;
  kinds['"'] = doubleQuote;
  kinds['\''] = singleQuote;
  return kinds;
}();

Kind kindOf(char c) {
  return byteKinds[static_cast<unsigned char>(c)];
}

struct Step {
  State next;
  bool newAttribute;
};

// The step from each state on a byte of each kind, in the order of Kind:
// blank, '/', '>', '=', '"', '\'' and any other byte. A byte that the
// tokenizer takes as a parse error and reads again in another state is
// given that state's step here.
constexpr Step to(State next) {
  return {next, false};
}
constexpr Step toNewAttribute = {name, true};
constexpr std::array<std::array<Step, kindCount>, stateCount> steps = {{
    // tagName
    {to(beforeName), to(selfClosing), to(ended), to(tagName), to(tagName), to(tagName),
     to(tagName)},
    // beforeName
    {to(beforeName), to(selfClosing), to(ended), toNewAttribute, toNewAttribute, toNewAttribute,
     toNewAttribute},
    // name
    {to(afterName), to(selfClosing), to(ended), to(beforeValue), to(name), to(name), to(name)},
    // afterName
    {to(afterName), to(selfClosing), to(ended), to(beforeValue), toNewAttribute, toNewAttribute,
     toNewAttribute},
    // beforeValue
    {to(beforeValue), to(unquoted), to(ended), to(unquoted), to(doubleQuoted), to(singleQuoted),
     to(unquoted)},
    // doubleQuoted
    {to(doubleQuoted), to(doubleQuoted), to(doubleQuoted), to(doubleQuoted), to(afterQuoted),
     to(doubleQuoted), to(doubleQuoted)},
    // singleQuoted
    {to(singleQuoted), to(singleQuoted), to(singleQuoted), to(singleQuoted), to(singleQuoted),
     to(afterQuoted), to(singleQuoted)},
    // unquoted
    {to(beforeName), to(unquoted), to(ended), to(unquoted), to(unquoted), to(unquoted),
     to(unquoted)},
    // afterQuoted: anything else begins an attribute, as before a name
    {to(beforeName), to(selfClosing), to(ended), toNewAttribute, toNewAttribute, toNewAttribute,
     toNewAttribute},
    // selfClosing: anything but '>' is read again before a name
    {to(beforeName), to(selfClosing), to(ended), toNewAttribute, toNewAttribute, toNewAttribute,
     toNewAttribute},
}};

Step step(State s, Kind k) {
  return steps[s][k];
}

}  // namespace

bool htmlWithinBounds(std::string_view html) {
  std::size_t startTags = 0;
  // The tags under way, one for each state (a bit of `active`), each with
  // the most attributes of those in that state: two runs in one state go
  // on alike, so the larger count stands for both.
  std::array<std::size_t, stateCount> attributes{};
  unsigned active = 0;
  for (std::size_t at = 0; at < html.size(); ++at) {
    // Outside every tag only a '<' (or the '/' after one) matters.
    if (active == 0 && html[at] != '<' && (at == 0 || html[at - 1] != '<')) {
      const std::size_t next = html.find('<', at);
      if (next == std::string_view::npos) break;
      at = next;
    }
    if (active != 0) {
      const Kind k = kindOf(html[at]);
      std::array<std::size_t, stateCount> next;
      unsigned nextActive = 0;
      for (unsigned rest = active; rest != 0; rest &= rest - 1) {
        const auto s = static_cast<unsigned>(std::countr_zero(rest));
        const Step st = step(static_cast<State>(s), k);
        if (st.next == ended) continue;
        const std::size_t count = attributes[s] + (st.newAttribute ? 1 : 0);
        if (count > maxHtmlAttributes) return false;
        const unsigned bit = 1u << st.next;
        next[st.next] = (nextActive & bit) != 0 ? std::max(next[st.next], count) : count;
        nextActive |= bit;
      }
      attributes = next;
      active = nextActive;
    }
    // A tag's name begins with a letter after '<' (a start tag) or "</".
    const char c = html[at];
    const bool letterNext = at + 1 < html.size() && isAsciiLetter(html[at + 1]);
    const bool startTag = c == '<' && letterNext;
    const bool endTag = c == '/' && at > 0 && html[at - 1] == '<' && letterNext;
    if (startTag && ++startTags > maxHtmlStartTags) return false;
    // A new tag has no attributes yet; one already in that state has as
    // many or more.
    if ((startTag || endTag) && (active & (1u << tagName)) == 0) {
      attributes[tagName] = 0;
      active |= 1u << tagName;
    }
  }
  return true;
}

std::size_t htmlTagEnd(std::string_view html, std::size_t name) {
  State s = tagName;
  for (std::size_t at = name; at < html.size(); ++at) {
    s = step(s, kindOf(html[at])).next;
    if (s == ended) return at + 1;
  }
  return std::string_view::npos;
}

namespace {

int digitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

NumericReference numericReferenceAt(std::string_view html, std::size_t at) {
  std::size_t digits = at + 2;
  const bool hex = digits < html.size() && (html[digits] == 'x' || html[digits] == 'X');
  if (hex) ++digits;
  std::uint32_t value = 0;
  std::size_t end = digits;
  for (; end < html.size() && digitValue(html[end], hex) >= 0; ++end)
    if (value <= largestCodePoint)
      value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digitValue(html[end], hex));
  return {hex, digits, end, value};
}

std::optional<std::string> htmlWithLargeReferencesCut(std::string_view html) {
  std::optional<std::string> cut;
  std::size_t copied = 0;
  for (std::size_t at = html.find("&#"); at != std::string_view::npos;
       at = html.find("&#", at + 2)) {
    const NumericReference reference = numericReferenceAt(html, at);
    if (reference.value <= largestCodePoint) continue;
    if (!cut) cut.emplace().reserve(html.size());
    cut->append(html.substr(copied, reference.digits - copied));
    cut->append(reference.hex ? "110000" : "1114112");
    copied = reference.end;
  }
  if (cut) cut->append(html.substr(copied));
  return cut;
}

namespace {

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Where `word` next stands in `text` from `from` on, in any case.
std::size_t findNoCase(std::string_view text, std::string_view word, std::size_t from) {
  const auto it =
      std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), word.begin(),
                  word.end(), [](char a, char b) { return lower(a) == lower(b); });
  return it == text.end() ? std::string_view::npos : static_cast<std::size_t>(it - text.begin());
}

constexpr std::size_t metaTagBytes = 1024;

bool isCharsetByte(char c) {
  return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == ':';
}

}  // namespace

std::optional<std::string> htmlMetaCharset(std::string_view html) {
  const std::size_t body = findNoCase(html, "<body", 0);
  const std::string_view head = html.substr(0, body);
  for (std::size_t meta = findNoCase(head, "<meta", 0); meta != std::string_view::npos;
       meta = findNoCase(head, "<meta", meta + 5)) {
    // A meta tag is short: a '>' far off is not looked for, which keeps the
    // search linear.
    const std::string_view near = head.substr(meta, metaTagBytes);
    const std::string_view tag = near.substr(0, near.find('>'));
    std::size_t at = findNoCase(tag, "charset", 0);
    if (at == std::string_view::npos) continue;
    at += 7;
    while (at < tag.size() && (tag[at] == ' ' || tag[at] == '\t')) ++at;
    if (at >= tag.size() || tag[at] != '=') continue;
    ++at;
    while (at < tag.size() &&
           (tag[at] == ' ' || tag[at] == '\t' || tag[at] == '"' || tag[at] == '\''))
      ++at;
    std::size_t stop = at;
    while (stop < tag.size() && isCharsetByte(tag[stop])) ++stop;
    if (stop > at) return std::string(tag.substr(at, stop - at));
  }
  return std::nullopt;
}

}  // namespace kelvndr
