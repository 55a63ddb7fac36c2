// An e-mail's text with its lines wider than a screen wrapped, as mail
// clients wrap them for a plain-text reply.
#pragma once

#include "message/message.h"
#include "text/line_wrapping.h"

namespace kelvndr {

// Each line wider than wrappedColumns columns cut into pieces by
// `wrapper`'s wrapLine (line_wrapping.h); the others as they are.
BoxLines wrappedLines(BoxLines lines, LineWrapper& wrapper);

}  // namespace kelvndr
