// A file name as the diagnostics show it: quoted as coreutils quotes names
// in its messages (the shell-escape style), so that it can be pasted back
// into a shell and never sends a sequence to the terminal.
//
//   MSG.TXT            a name the shell takes as it is stays bare
//   'Report, final'    blanks and shell characters: in single quotes
//   "it's"             a single quote and nothing special inside "": in ""
//   'a'$'\033''b.msg'  a control byte, DEL, a C1 control or a byte that is
//                      no character in the locale: $'...' with its escape
//   ''                 the empty name
#pragma once

#include "base/vocabulary.h"

namespace kelvndr {

// `utf8`: the locale's characters are UTF-8, so well-formed UTF-8 characters
// (C1 controls aside) are shown as they are; otherwise every byte from 128
// up is escaped.
Text quotedName(const Text& name, bool utf8);

}  // namespace kelvndr
