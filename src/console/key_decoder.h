// Turns the bytes that a terminal sends for a key into the program's key
// texts: one character, or code 0 and the scan code of the old PC keyboard
// for keys that produce none (F1 is 0, 59; Up is 0, 72; Alt-A is 0, 30).
#pragma once

#include <cstddef>

#include "base/vocabulary.h"

namespace kelvndr {

enum class DecodeStatus {
  key,         // a whole key was decoded; `length` bytes were used
  dropped,     // a whole sequence without a key (unknown, or a key the old
               // keyboard had no code for); `length` bytes were used
  incomplete,  // the bytes so far begin a sequence; more are needed
};

struct Decoded {
  DecodeStatus status;
  std::size_t length;
  Text key;
  // True when the bytes begin with the Esc key itself: Esc alone, Esc and
  // another key (which a terminal also sends for Alt with that key), or Esc
  // and bytes that no key sequence goes on with. False for a whole key
  // sequence (Up, F1, F11), whether or not it gives a key text. A question
  // takes these as Esc: Esc typed with a key at once is still Esc.
  bool escFirst = false;
};

// Decodes the first key of bytes[0, size). `moreMayFollow` is false when no
// further byte arrived within the key delay: then a lone Esc is the Esc key,
// Esc and a letter is Alt with that letter, and a cut-off sequence is dropped
// (with escFirst).
Decoded decodeKey(const unsigned char* bytes, std::size_t size, bool moreMayFollow);

// Decodes a character typed on a UTF-8 terminal (bytes[0] is 128 or above)
// into its code page 437 byte; dropped when code page 437 has no such
// character or the bytes are not UTF-8.
Decoded decodeUtf8Character(const unsigned char* bytes, std::size_t size, bool moreMayFollow);

}  // namespace kelvndr
