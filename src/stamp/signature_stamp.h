// Stamp mode: appends an empty line and a centred signature stamp naming the
// user, with the date and time, to the file named before the '+'.
#pragma once

#include "base/vocabulary.h"
#include "files/line_files.h"

namespace kelvndr {

// What the command line gives stamp mode.
struct StampRequest {
  Text fileName;       // as the command tail has it (upper-cased)
  Text typedFileName;  // as it was typed: a file that is created takes this case
  Text userName;       // at most 29 characters
};

// The stamp text for a user name: two 174s, " Written by ", the name,
// " on ", the date, " at ", the time, a blank and two 175s.
Text stampText(const Text& userName);

void runStampMode(LineFiles& files, const StampRequest& request);

}  // namespace kelvndr
