// How the renderer reads the inline text of an HTML document: its runs of
// blanks (space, tab, line feed, carriage return, form feed), its U+00A0,
// and the stretches of words between them.
#pragma once

#include <cstddef>
#include <string_view>

namespace kelvndr {

enum class TextPieceKind {
  blanks,        // a run of blanks, which collapses to one
  noBreakSpace,  // one U+00A0, a blank that stays
  words,         // a word and the words after it, each one blank apart
};

struct TextPiece {
  TextPieceKind kind;
  std::size_t length;  // in bytes
};

// The piece of `text` that begins at `at` (within it). A stretch of words
// keeps its single blanks as they are, so that it goes to a line at once;
// it ends before any other run of blanks and before U+00A0.
TextPiece textPieceAt(std::string_view text, std::size_t at);

}  // namespace kelvndr
