// Texts of a UTF-8 file: which files are UTF-8, and the text operations
// that count characters and columns instead of bytes.
//
// A file is a UTF-8 file when its data is well-formed UTF-8 (no overlong
// forms, no surrogates, nothing above U+10FFFF, no sequence cut short) and
// holds at least one byte above 127; every other file is code page 437.
//
// A character takes 2 columns when it is East Asian wide or fullwidth, none
// when it is a combining mark (categories Mn and Me), and 1 otherwise,
// controls included, as every byte does in code page 437. The Unicode data
// comes from utf8proc.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/vocabulary.h"

namespace kelvndr {

enum class Encoding { cp437, utf8 };

// Tells a file's encoding from its data handed over in pieces, in order,
// cut anywhere (a character may be split between two pieces). Once a
// malformed sequence has come, the data is code page 437 whatever follows.
class EncodingCheck {
 public:
  void add(std::string_view piece);
  // The encoding of the data handed over so far, taken as the whole data.
  Encoding encoding() const;

 private:
  unsigned char partial_[4] = {};  // a character begun at the end of a piece
  std::size_t partialCount_ = 0;
  bool malformed_ = false;
  bool aboveAscii_ = false;
};

// The encoding of a file whose data is `data`.
Encoding encodingOf(std::string_view data);

// The same, by the check that a build without SSE2 uses, eight bytes at a
// time in a word; where SSE2 serves encodingOf, the tests hold this one to
// the same answers.
Encoding encodingOfByWords(std::string_view data);

// Fixed program texts are code page 437; in a UTF-8 file each byte above
// 127 is written as the character it stands for.
Text inEncoding(std::string_view cp437, Encoding encoding);
// The same, added to the end of `out`.
void appendInEncoding(Text& out, std::string_view cp437, Encoding encoding);

// The columns of one character, and of a UTF-8 text.
int characterColumns(char32_t c);
int textColumns(std::string_view utf8);

// The UTF-8 text after its first `count` characters.
std::string_view afterCharacters(std::string_view utf8, int count);

// The first characters of a UTF-8 text while their columns add up to at
// most `columns`: a character that would pass them is not taken, nor
// anything after it.
Text leftColumns(std::string_view utf8, int columns);

// Each character of a UTF-8 text upper-cased by its one-character mapping;
// one without an upper case stays.
Text upperCaseUtf8(std::string_view utf8);

// The centring rule in the encoding of t: in UTF-8 counted in columns, half
// of (80 - the columns of t) blanks in front of t (5 when t takes more than
// 81 columns).
Text centreIn(const Text& t, Encoding encoding);
// How many blanks the rule puts in front of t; 5 for a text too wide, or
// one that the blanks would make longer than a text can be.
std::size_t centringBlanks(std::string_view t, Encoding encoding);

}  // namespace kelvndr
