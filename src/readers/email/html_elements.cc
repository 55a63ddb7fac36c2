#include "readers/email/html_elements.h"

#include <charconv>
#include <vector>

#include "readers/header_values.h"

namespace kelvndr {

Block blockOf(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_P:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_HR:
      return Block::setApart;
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_ADDRESS:
    case GUMBO_TAG_SECTION:
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_HEADER:
    case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_CENTER:
    case GUMBO_TAG_FORM:
      return Block::plain;
    default:
      return Block::none;
  }
}

bool isHidden(const GumboNode& node) {
  if (node.type == GUMBO_NODE_COMMENT || node.type == GUMBO_NODE_TEMPLATE) return true;
  if (node.type != GUMBO_NODE_ELEMENT) return false;
  switch (node.v.element.tag) {
    case GUMBO_TAG_HEAD:
    case GUMBO_TAG_TITLE:
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_TEMPLATE:
      return true;
    default:
      return false;
  }
}

const GumboVector* childrenOf(const GumboNode& node) {
  if (node.type == GUMBO_NODE_DOCUMENT) return &node.v.document.children;
  if (node.type == GUMBO_NODE_ELEMENT || node.type == GUMBO_NODE_TEMPLATE)
    return &node.v.element.children;
  return nullptr;
}

const GumboNode& childAt(const GumboVector& children, unsigned i) {
  return *static_cast<const GumboNode*>(children.data[i]);
}

const char* attribute(const GumboNode& element, const char* name) {
  const GumboAttribute* a = gumbo_get_attribute(&element.v.element.attributes, name);
  return a == nullptr ? nullptr : a->value;
}

bool isHtmlBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string_view trimmedHtml(std::string_view s) {
  while (!s.empty() && isHtmlBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isHtmlBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Whether the row's cells hold a block element or a br, looked for without
// recursion. A row's search stops at the first block, so no node is
// searched for more than the one row that holds it outside any block.
bool rowHoldsBlocks(const GumboNode& row) {
  std::vector<const GumboNode*> todo = {&row};
  while (!todo.empty()) {
    const GumboNode& node = *todo.back();
    todo.pop_back();
    const GumboVector* children = childrenOf(node);
    if (children == nullptr) continue;
    for (unsigned i = 0; i < children->length; ++i) {
      const GumboNode& child = childAt(*children, i);
      if (child.type != GUMBO_NODE_ELEMENT || isHidden(child)) continue;
      if (child.v.element.tag == GUMBO_TAG_BR || blockOf(child.v.element.tag) != Block::none)
        return true;
      todo.push_back(&child);
    }
  }
  return false;
}

// A link's address as it is shown, when it is shown at all: as a browser
// reads it, without its tabs and line ends and trimmed.
std::optional<Text> shownAddress(const GumboNode& a) {
  const char* href = attribute(a, "href");
  if (href == nullptr) return std::nullopt;
  Text address(trimmedHtml(href));
  std::erase_if(address, [](char c) { return c == '\t' || c == '\n' || c == '\r'; });
  if (startsWithNoCase(address, "mailto:")) return address.substr(7);
  if (startsWithNoCase(address, "http:") || startsWithNoCase(address, "https:")) return address;
  return std::nullopt;
}

// The start of an ordered list: its start attribute, or 1.
std::int64_t listStart(const GumboNode& ol) {
  const char* start = attribute(ol, "start");
  if (start == nullptr) return 1;
  const std::string_view s = trimmedHtml(start);
  std::int64_t n = 1;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), n);
  return error == std::errc() ? n : 1;
}

}  // namespace kelvndr
