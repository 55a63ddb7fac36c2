// Stamp mode: appends an empty line and a centred signature stamp naming the
// user, with the date and time, to the file named before the '+'.
#pragma once

#include <string>

namespace kelvndr {

using Text = std::string;

// The stamp text for a user name: two 174s, " Written by ", the name,
// " on ", the date, " at ", the time, a blank and two 175s.
Text stampText(const Text& userName);

// Stamp mode with the 1-based position of the first '+' in the command tail;
// never returns.
[[noreturn]] void enterStampMode(int plusPosition);

}  // namespace kelvndr
