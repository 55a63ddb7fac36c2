// What the HTML renderer asks of gumbo's tree: the kinds of elements, their
// children and attributes, asked without recursion.
#pragma once

#include <gumbo.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/vocabulary.h"

namespace kelvndr {

// How an element stands among the lines: inline, a block that begins a new
// line, or a block also set apart by an empty line.
enum class Block { none, plain, setApart };
Block blockOf(GumboTag tag);

// Whether a node is never shown: head, title, script, style, template and
// comments, with all that is inside them.
bool isHidden(const GumboNode& node);

// The children of a document or an element; nullptr for other nodes.
const GumboVector* childrenOf(const GumboNode& node);
const GumboNode& childAt(const GumboVector& children, unsigned i);

// The value of an element's attribute, or nullptr.
const char* attribute(const GumboNode& element, const char* name);

// HTML's blanks: space, tab, line feed, carriage return, form feed.
bool isHtmlBlank(char c);
std::string_view trimmedHtml(std::string_view s);

// Whether the cells of a table row hold a block element or a br. A row's
// search stops at the first block, so no node is searched for more than
// the one row that holds it outside any block.
bool rowHoldsBlocks(const GumboNode& row);

// The address of a link (a) as it is shown, when it is shown at all: an
// http, https or mailto one ("mailto:" left out), as a browser reads it,
// trimmed and without its tabs and line ends.
std::optional<Text> shownAddress(const GumboNode& a);

// The number of an ordered list's first item: its start attribute, or 1.
std::int64_t listStart(const GumboNode& ol);

}  // namespace kelvndr
