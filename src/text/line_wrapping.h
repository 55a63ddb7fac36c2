// Lines too wide for a reader's screen cut into pieces, as mail clients wrap
// quoted text: at the line-break opportunities of Unicode's UAX #14 (after
// blanks, after hyphens and '/', between ideographs, between Hangul
// syllables), as ICU's line-break iterator for the root locale finds them,
// whatever the host's locale. Thai, Lao, Khmer and Burmese, whose breaks
// need dictionaries, which the program does not carry, are broken at blanks
// only. Columns are those of utf8_text.h.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "base/vocabulary.h"

namespace kelvndr {

// The widest piece that wrapping leaves, but for a word wider on its own.
constexpr int wrappedColumns = 79;

// Where the pieces of a wrapped text go, as they are cut: each piece is
// `prefix` and then `text`.
class WrappedPieces {
 public:
  virtual void add(std::string_view prefix, std::string_view text) = 0;

 protected:
  ~WrappedPieces() = default;
};

// One ICU iterator, opened when a text first needs it (a text that fits is
// not read by it) and reused for every line after. Opening it fails only for a build without ICU's
// line-break data: raises 5 then (14 when no memory is left).
class LineWrapper {
 public:
  LineWrapper();
  ~LineWrapper();
  LineWrapper(const LineWrapper&) = delete;
  LineWrapper& operator=(const LineWrapper&) = delete;

  // The pieces of the UTF-8 `text`, each `firstPrefix` (the first) or
  // `nextPrefix` (every other) and as much of the text as keeps it within
  // `columns`, cut at the last break opportunity that does; the blanks and
  // tabs at a break go, so no piece ends with one. A stretch with no
  // opportunity within the columns (a long word, an address) stands alone
  // on its piece, unbroken. Appended to `out`, or handed to it piece by
  // piece; `text` empty or all blanks gives one piece, the first prefix
  // alone.
  void wrap(std::string_view firstPrefix, std::string_view nextPrefix, std::string_view text,
            int columns, std::vector<Text>& out);
  void wrap(std::string_view firstPrefix, std::string_view nextPrefix, std::string_view text,
            int columns, WrappedPieces& out);

  // One line of an e-mail's text: unchanged when it takes at most
  // wrappedColumns columns; otherwise its run of leading '>' and blanks
  // begins each piece and the breaks are looked for in the text after it.
  // A run wider than half the columns is not repeated (the pieces would be
  // no narrower), and a line that is nothing but the run stays as it is.
  void wrapLine(std::string_view line, std::vector<Text>& out);
  void wrapLine(std::string_view line, WrappedPieces& out);

 private:
  struct Iterator;
  Iterator& iterator();
  // wrap's pieces; when the text fits whole and `whole` is given, that is
  // the one piece instead, as it stands.
  void wrapPieces(std::string_view firstPrefix, std::string_view nextPrefix, std::string_view text,
                  int columns, WrappedPieces& out, const std::string_view* whole);
  std::unique_ptr<Iterator> iterator_;
};

}  // namespace kelvndr
