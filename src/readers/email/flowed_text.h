// Text sent as format=flowed (RFC 3676), its soft line breaks joined again,
// so that each paragraph is one line, as mail clients show it.
#pragma once

#include "message/message.h"

namespace kelvndr {

enum class DelSp { no, yes };

// The lines of a format=flowed text (decoded, in UTF-8, not yet trimmed),
// joined. A line's depth is its count of leading '>' ("> > x" is depth 1
// with the text "> x"); one blank after them is stuffing and goes. A line
// that then ends in a blank is flowed: the next line of the same depth
// continues it, the blank taken out with DelSp::yes. A flowed line before a
// line of another depth, an empty line or the end is fixed there, its
// blank gone. A line "-- " at any depth is neither: the paragraph before it
// ends, and it stays "-- " for the signature rule. Each paragraph is
// written as its depth's '>', a blank and its text; depth 0 the text alone,
// an empty one its '>' alone.
BoxLines joinedFlowedLines(const BoxLines& lines, DelSp delSp);

}  // namespace kelvndr
