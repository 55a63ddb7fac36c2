#pragma once

#include <cstddef>

namespace kelvndr {

// The terminal's own colours back again.
inline constexpr const char* colourReset = "\x1b[0m";
inline constexpr std::size_t colourResetSize = 4;

// Room for the longest sequence buildColourSequence writes, with its NUL.
inline constexpr std::size_t colourSequenceCapacity = 24;

// Writes into out (colourSequenceCapacity bytes) the SGR sequence that shows
// text in the PC's foreground (0 to 31, 16 and up blinking) and background
// (0 to 15, taken modulo 8) colours, NUL-ended. Light grey on black, the
// colours the program writes in, are the terminal's own default colours,
// whatever those look like: a light theme keeps its background. Other
// colours are set over the default. Writes nothing but out, so a signal
// handler may read a sequence built before.
void buildColourSequence(char* out, int foreground, int background);

}  // namespace kelvndr
