// The words every layer of the program speaks.
#pragma once

#include <string>

namespace kelvndr {

// A text: a value of 0 to 32767 bytes, in the encoding of the file it comes
// from or goes to: code page 437, or UTF-8 for a UTF-8 file.
using Text = std::string;

}  // namespace kelvndr
