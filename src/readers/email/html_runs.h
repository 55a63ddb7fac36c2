// The runs of plain text in an HTML document set aside before gumbo parses
// it, and put back in the text read from its tree.
//
// gumbo's tokenizer makes a token of each character of text and its tree
// builder takes each one on its own, at some 450 instructions a byte: text
// is most of what a part's parse costs. A run of text between two tags is
// therefore given to gumbo as one stand-in character, a private-use one of
// plane 16, numbered. gumbo places a run's characters where the first one
// goes (no tag comes between them to move the rest), and a character that
// is not a blank is placed alike whatever it is, so the stand-in lands in
// the same text node, at the same place, as the run would have; a run
// begins after its leading blanks, which gumbo is given as they are, since
// a blank is placed otherwise in some places (before the body, in a table).
// The tree is the one gumbo would build from the document given whole.
//
// Only text that the scan is sure gumbo's tokenizer reads as text is set
// aside: what follows a script or a frameset start tag, "<![", raw text
// that holds a '<', or a tag the text ends in, is given as it is.
// A document that holds a character of the stand-ins' range, or a
// reference to one, is given whole, so that every stand-in in the tree is
// one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvndr {

struct HtmlRunsAside {
  std::string html;                    // what gumbo parses
  std::vector<std::string_view> runs;  // in the document given, by number
};

HtmlRunsAside htmlWithRunsAside(std::string_view utf8);

// `text`, as read from the tree, with each stand-in's run put back: `text`
// itself when it holds none, else the text made in `scratch`.
std::string_view withRunsBack(std::string_view text, const std::vector<std::string_view>& runs,
                              std::string& scratch);

}  // namespace kelvndr
