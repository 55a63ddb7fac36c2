// The text of an HTML part as the plain-text views of mail clients, and the
// text dumps of w3m and lynx, show it.
#pragma once

#include <optional>
#include <string_view>

#include "message/message.h"

namespace kelvndr {

// The lines of an HTML document in UTF-8, parsed by gumbo as browsers parse
// HTML5. Nothing of head, title, script, style, template or comments; text
// with its runs of blanks, tabs and line ends made one blank, U+00A0 a
// blank. Block elements begin a new line; paragraphs, headings, outermost
// lists, blockquotes, pre, tables and rules are set apart by one empty line
// (never two in a row, none at either end); br ends a line. List items
// begin "- " or "N. " (ol's start honoured), two blanks further in a level,
// their further lines under their text; each line of a blockquote begins
// with a '>' a level and a blank; pre's lines are kept as they are. A link
// to an http, https or mailto address other than its text is followed by
// the address in angle brackets ("mailto:" left out); an image is its alt
// text in brackets; a table row whose cells hold no block and no br is one
// line, its cells two blanks apart, otherwise its cells are blocks; hr is
// 40 '-'. Lines wider than 79 columns are wrapped (line_wrapping.h), pre's
// lines excepted.
//
// Nothing when the HTML is too complex to read within the bounds: more tags
// or attributes than html_scan.h allows, or a parse that would take more
// memory than html_tree.h's bound.
//
// gumbo is given the document with its runs of text set aside
// (html_runs.h), which gives the same lines at a fraction of the cost;
// `HtmlParse::whole` gives it the document as it is, which the tests and
// the fuzzing compare it with.
enum class HtmlParse { runsAside, whole };
std::optional<BoxLines> htmlTextLines(std::string_view utf8,
                                      HtmlParse parse = HtmlParse::runsAside);

}  // namespace kelvndr
