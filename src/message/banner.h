// The program's banner, and the already-processed marker (29 blanks, then
// the banner), which is the first line of every message it has quoted: a
// capture that begins with it is not quoted again. The console shows the
// code page 437 banner whatever the file.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/vocabulary.h"
#include "text/utf8_text.h"

namespace kelvndr {

// The marker's bytes in code page 437: 29 blanks, then the banner, a right
// half block, a medium shade and a left half block on both sides. Constant
// bytes, made when the program is compiled.
inline constexpr std::string_view markerBytes =
    "                             \xde\xb1\xdd Kelvander 1.0 \xde\xb1\xdd";
inline constexpr std::size_t markerBlanks = 29;

Text banner(Encoding encoding = Encoding::cp437);
Text processedMarker(Encoding encoding = Encoding::cp437);

// Whether `line` is the marker in that encoding.
bool isProcessedMarker(std::string_view line, Encoding encoding);

}  // namespace kelvndr
