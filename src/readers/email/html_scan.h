// What is read from an HTML part before gumbo parses it: whether it is
// within the bounds that keep the parse linear, and the charset it names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvndr {

// gumbo's parse takes time quadratic in the nesting of elements and in the
// attributes of one element; these bound both.
constexpr std::size_t maxHtmlStartTags = 32768;
constexpr std::size_t maxHtmlAttributes = 1000;  // in one tag

// Whether the HTML has at most maxHtmlStartTags start tags and no tag with
// more than maxHtmlAttributes attributes. Counted so that the count is
// never below gumbo's, whatever state its tokenizer is in: every '<' and
// letter counts as a start tag, and a tag's attributes are counted from
// every such place at once (a tag begun inside a comment or a script is
// counted too). Linear in the bytes.
bool htmlWithinBounds(std::string_view html);

// Where the tag whose name begins at `name` (after its "<" or "</") ends:
// the offset after the '>' that ends it, as HTML's tokenizer reads its
// attributes and their quotes; npos when the text ends first.
std::size_t htmlTagEnd(std::string_view html, std::size_t name);

// A numeric reference ("&#" or "&#x" and digits) that begins at `at`:
// where its digits begin and end, and its value, followed only until it
// passes U+10FFFF (a reference past it reads as U+FFFD, whatever it is).
struct NumericReference {
  bool hex;
  std::size_t digits;
  std::size_t end;
  std::uint32_t value;
};
inline constexpr std::uint32_t largestCodePoint = 0x10FFFF;
NumericReference numericReferenceAt(std::string_view html, std::size_t at);

// gumbo adds up a numeric reference's digits in an int, which overflows
// past 2^31 and then gives a byte or character that is no UTF-8 or not the
// one asked for; HTML reads every reference past U+10FFFF as U+FFFD. So the
// HTML with the digits of every such reference made those of U+110000,
// which gumbo reads as U+FFFD; nothing when it holds none.
std::optional<std::string> htmlWithLargeReferencesCut(std::string_view html);

// The charset that a <meta charset=...> or <meta http-equiv=Content-Type
// content="...; charset=..."> before <body names; nothing without one.
std::optional<std::string> htmlMetaCharset(std::string_view html);

}  // namespace kelvndr
