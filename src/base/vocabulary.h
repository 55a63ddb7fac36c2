// The words every layer of the program speaks.
#pragma once

#include <string>

namespace kelvndr {

// A text: a value of 0 to 32767 bytes, each a code page 437 character.
using Text = std::string;

}  // namespace kelvndr
