// The byte order marks that begin a file saved as UTF-16 or UTF-32 text
// (what a Windows editor saves as "Unicode"): kelvndr reads neither, and
// refuses such a file rather than take its NULs for code page 437.
#pragma once

#include <optional>
#include <string_view>

#include "base/errors.h"

namespace kelvndr {

enum class ByteOrderMark { none, utf16, utf32 };

// The mark that `firstBytes` (a file's first bytes, at least four where the
// file has them) begin with, in either byte order. UTF-32's little-endian
// mark begins with UTF-16's, so UTF-32 is looked for first.
ByteOrderMark byteOrderMarkOf(std::string_view firstBytes);

// The refusal (65, not a message to quote) of a file that begins with a
// mark: the text's kind as the cause. None for a file without one.
std::optional<Circumstance> refusalOfMarkedText(ByteOrderMark mark);

// Raises that refusal, if there is one.
void refuseMarkedText(ByteOrderMark mark);

}  // namespace kelvndr
