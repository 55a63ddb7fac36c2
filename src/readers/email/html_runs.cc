#include "readers/email/html_runs.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "base/text.h"
#include "message/ascii.h"
#include "readers/email/html_scan.h"

namespace kelvndr {
namespace {

constexpr std::size_t npos = std::string_view::npos;

// The stand-ins: U+100000 and on, four bytes each in UTF-8, the plane's
// two noncharacters left out.
constexpr std::uint32_t firstStandIn = 0x100000;
constexpr std::size_t maxRuns = 0xFFFE;
constexpr std::size_t standInBytes = 4;
// A shorter run costs gumbo less than its stand-in's four bytes do.
constexpr std::size_t minRunBytes = 8;

bool isAsciiAlnum(char c) {
  return isAsciiLetter(c) || isAsciiDigit(c);
}

bool isTagNameEnd(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '/' || c == '>';
}

// How the scan takes each byte: in a run, the end of one (a tag's or a
// reference's start, and the bytes that gumbo changes as it reads them: a
// NUL, a CR made LF, the controls it reads as U+FFFD), or a lead byte that
// may begin a character it reads as U+FFFD (replacedLength).
enum RunByte : std::uint8_t { inRun, endsRun, mayEndRun };
constexpr std::array<RunByte, 256> runBytes = [] {
  std::array<RunByte, 256> kinds{};
  for (unsigned c = 0; c < 0x20; ++c) kinds[c] = endsRun;
  for (const unsigned char c : {'\t', '\n', '\f'}) kinds[c] = inRun;
  for (const unsigned char c : {'<', '&', '\x7f'}) kinds[c] = endsRun;
  kinds[0xC2] = kinds[0xEF] = mayEndRun;
  for (unsigned c = 0xF0; c <= 0xF4; ++c) kinds[c] = mayEndRun;
  return kinds;
}();

RunByte runByteAt(std::string_view html, std::size_t at) {
  return runBytes[static_cast<unsigned char>(html[at])];
}

// The length of the character at `at` when gumbo reads it as U+FFFD (a C1
// control, or a noncharacter), else 0. The text is well-formed UTF-8.
std::size_t replacedLength(std::string_view html, std::size_t at) {
  const auto byte = [&](std::size_t i) {
    return at + i < html.size() ? static_cast<unsigned char>(html[at + i]) : 0u;
  };
  switch (byte(0)) {
    case 0xC2:
      return byte(1) >= 0x80 && byte(1) <= 0x9F ? 2 : 0;
    case 0xEF:  // U+FDD0 to U+FDEF, U+FFFE and U+FFFF
      return (byte(1) == 0xB7 && byte(2) >= 0x90 && byte(2) <= 0xAF) ||
                     (byte(1) == 0xBF && byte(2) >= 0xBE)
                 ? 3
                 : 0;
    default:  // U+1FFFE, U+1FFFF and their like in every plane
      return (byte(1) & 0x0F) == 0x0F && byte(2) == 0xBF && byte(3) >= 0xBE ? 4 : 0;
  }
}

// How many bytes from `at` on are printable ASCII other than '<' and '&',
// none of which ends a run: eight looked at together while they are, as
// text is most of a document.
std::size_t plainRun(std::string_view html, std::size_t at) {
  constexpr std::uint64_t ones = 0x0101010101010101u;
  constexpr std::uint64_t highs = 0x8080808080808080u;
  // The high bit of a byte that is zero, and of some bytes above one.
  const auto zeroBytes = [](std::uint64_t x) { return (x - ones) & ~x; };
  std::size_t n = 0;
  for (std::uint64_t eight = 0; at + n + 8 <= html.size(); n += 8) {
    std::memcpy(&eight, html.data() + at + n, 8);
    // Bytes of 0x7F and over (0x7F + 1 sets the high bit), below 0x20,
    // '<' and '&', all in one mask.
    const std::uint64_t outside = (eight + ones) | (eight - 0x20 * ones) | eight |
                                  zeroBytes(eight ^ ('<' * ones)) | zeroBytes(eight ^ ('&' * ones));
    if ((outside & highs) != 0) break;
  }
  return n;
}

bool endsRunAt(std::string_view html, std::size_t at) {
  const RunByte kind = runByteAt(html, at);
  return kind == endsRun || (kind == mayEndRun && replacedLength(html, at) > 0);
}

// Whether a character gumbo could put in a text node of the document is
// one of the stand-ins' range: one in the text as it is (the only UTF-8
// of U+100000 to U+10FFFF begins F4 80 to F4 8F), or made by a numeric
// reference (past U+10FFFF one makes U+FFFD).
bool mayHoldStandIns(std::string_view html) {
  for (std::size_t at = html.find('\xf4'); at != npos; at = html.find('\xf4', at + 1))
    if (at + 1 < html.size() && (static_cast<unsigned char>(html[at + 1]) & 0xF0) == 0x80)
      return true;
  for (std::size_t at = html.find("&#"); at != npos; at = html.find("&#", at + 1)) {
    const std::uint32_t value = numericReferenceAt(html, at).value;
    if (value >= firstStandIn && value <= largestCodePoint) return true;
  }
  return false;
}

enum class TagKind { plain, rawText, endsTheScan };

struct NamedTag {
  std::string_view name;
  TagKind kind;
};

// The start tags after which gumbo's tokenizer may read otherwise than as
// text and tags: the elements of raw text (and escapable raw text), read
// up to their end tag, and those after which the scan stops: a script
// (whose text may hold what looks like a comment's start), plain text, and
// a frameset (in which gumbo keeps a run's blanks and drops the rest).
// Inside svg and math the tokenizer reads as outside, but for "<![CDATA[",
// where the scan stops too.
constexpr NamedTag namedTags[] = {
    {"style", TagKind::rawText},        {"xmp", TagKind::rawText},
    {"iframe", TagKind::rawText},       {"noembed", TagKind::rawText},
    {"noframes", TagKind::rawText},     {"noscript", TagKind::rawText},
    {"title", TagKind::rawText},        {"textarea", TagKind::rawText},
    {"script", TagKind::endsTheScan},   {"plaintext", TagKind::endsTheScan},
    {"frameset", TagKind::endsTheScan},
};

TagKind kindOf(std::string_view name) {
  // Most tags are short ones of none of these names.
  if (name.size() < 3) return TagKind::plain;
  for (const NamedTag& tag : namedTags)
    if (equalsNoCase(name, tag.name)) return tag.kind;
  return TagKind::plain;
}

// Where "</NAME" followed by the end of a tag name next stands, in any
// case, from `from` on.
std::size_t endTagAt(std::string_view html, std::string_view name, std::size_t from) {
  for (std::size_t at = html.find("</", from); at != npos; at = html.find("</", at + 2)) {
    const std::size_t after = at + 2 + name.size();
    if (after < html.size() && equalsNoCase(html.substr(at + 2, name.size()), name) &&
        isTagNameEnd(html[after]))
      return at;
  }
  return npos;
}

std::size_t afterNextGreater(std::string_view html, std::size_t from) {
  const std::size_t gt = html.find('>', from);
  return gt == npos ? npos : gt + 1;
}

// Where a comment whose "<!--" ends before `at` ends: at its "-->" or
// "--!>", or at once for "<!-->" and "<!--->".
std::size_t afterComment(std::string_view html, std::size_t at) {
  if (html.substr(at).starts_with(">")) return at + 1;
  if (html.substr(at).starts_with("->")) return at + 2;
  const std::size_t close = html.find("--", at);
  for (std::size_t dashes = close; dashes != npos; dashes = html.find("--", dashes + 1)) {
    const std::string_view rest = html.substr(dashes + 2);
    if (rest.starts_with(">")) return dashes + 3;
    if (rest.starts_with("!>")) return dashes + 4;
  }
  return npos;
}

// Where the text goes on after the markup that begins with the '<' at
// `at`, read as gumbo's tokenizer reads it from its text state; npos when
// the scan must stop there. A '<' that begins no markup is text.
std::size_t afterMarkup(std::string_view html, std::size_t at) {
  const std::string_view rest = html.substr(at);
  if (rest.size() < 2) return html.size();
  const char next = rest[1];
  if (isAsciiLetter(next)) {
    std::size_t nameEnd = at + 2;
    while (nameEnd < html.size() && !isTagNameEnd(html[nameEnd])) ++nameEnd;
    const std::string_view name = html.substr(at + 1, nameEnd - at - 1);
    const TagKind kind = kindOf(name);
    if (kind == TagKind::endsTheScan) return npos;
    const std::size_t end = htmlTagEnd(html, at + 1);
    if (end == npos || kind == TagKind::plain) return end;
    // Raw text is given as it is, up to its end tag. Where gumbo reads
    // the element otherwise (its start tag left out in a select, a
    // noscript read as markup), what is inside is read as text and tags:
    // the two readings agree on where it ends only while it holds no '<'.
    const std::size_t close = endTagAt(html, name, end);
    if (close == npos || html.substr(end, close - end).find('<') != npos) return npos;
    return close;
  }
  if (next == '/') {
    if (rest.size() < 3) return html.size();
    if (isAsciiLetter(rest[2])) return htmlTagEnd(html, at + 2);
    if (rest[2] == '>') return at + 3;
    return afterNextGreater(html, at + 2);  // a bogus comment
  }
  if (next == '!') {
    if (rest.starts_with("<!--")) return afterComment(html, at + 4);
    if (rest.starts_with("<![")) return npos;
    return afterNextGreater(html, at + 2);  // a doctype or a bogus comment
  }
  if (next == '?') return afterNextGreater(html, at + 2);
  return at + 1;
}

// Where a reference that begins with the '&' at `at` may end: its name or
// number and the ';' after them, if any. A run never begins inside one,
// as gumbo reads it from the characters that follow.
std::size_t afterReference(std::string_view html, std::size_t at) {
  std::size_t p = at + 1;
  if (p < html.size() && html[p] == '#') ++p;
  while (p < html.size() && isAsciiAlnum(html[p])) ++p;
  if (p < html.size() && html[p] == ';') ++p;
  return p;
}

bool isRunBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f';
}

void appendStandIn(std::string& out, std::size_t number) {
  const auto c = static_cast<std::uint32_t>(firstStandIn + number);
  out += static_cast<char>(0xF0 | (c >> 18));
  out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (c & 0x3F));
}

}  // namespace

HtmlRunsAside htmlWithRunsAside(std::string_view utf8) {
  HtmlRunsAside aside;
  if (mayHoldStandIns(utf8)) {
    aside.html = utf8;
    return aside;
  }
  aside.html.reserve(utf8.size());
  std::size_t copied = 0;  // the bytes given to aside.html so far
  // A byte order mark that begins the document is gumbo's to read.
  std::size_t at = utf8.starts_with("\xef\xbb\xbf") ? 3 : 0;
  while (at < utf8.size() && aside.runs.size() < maxRuns) {
    const char c = utf8[at];
    if (c == '<') {
      at = afterMarkup(utf8, at);
      if (at == npos) break;
    } else if (c == '&') {
      at = afterReference(utf8, at);
    } else if (isRunBlank(c) || runByteAt(utf8, at) == endsRun) {
      ++at;
    } else if (runByteAt(utf8, at) == mayEndRun && replacedLength(utf8, at) > 0) {
      at += replacedLength(utf8, at);
    } else {
      std::size_t end = at + 1;
      for (;;) {
        end += plainRun(utf8, end);
        if (end == utf8.size() || endsRunAt(utf8, end)) break;
        ++end;
      }
      if (end - at >= minRunBytes) {
        aside.html.append(utf8.substr(copied, at - copied));
        appendStandIn(aside.html, aside.runs.size());
        aside.runs.push_back(utf8.substr(at, end - at));
        copied = end;
      }
      at = end;
    }
  }
  aside.html.append(utf8.substr(copied));
  return aside;
}

std::string_view withRunsBack(std::string_view text, const std::vector<std::string_view>& runs,
                              std::string& scratch) {
  std::size_t at = runs.empty() ? npos : text.find('\xf4');
  if (at == npos) return text;
  scratch.clear();
  std::size_t copied = 0;
  for (; at != npos; at = text.find('\xf4', at)) {
    if (at + standInBytes > text.size()) break;
    const auto byte = [&](std::size_t i) {
      return static_cast<std::uint32_t>(text[at + i]) & 0x3F;
    };
    const std::size_t number =
        ((((byte(0) & 0x07) << 18) | (byte(1) << 12) | (byte(2) << 6) | byte(3)) - firstStandIn);
    if (number >= runs.size()) {
      ++at;
      continue;
    }
    scratch.append(text.substr(copied, at - copied));
    scratch.append(runs[number]);
    at += standInBytes;
    copied = at;
  }
  scratch.append(text.substr(copied));
  return scratch;
}

}  // namespace kelvndr
