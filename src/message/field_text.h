// The three fields of a message of another kind than the capture (a saved
// e-mail, an offline reader's save), made fit for the intro lines: the
// widths that keep each intro line within 79 columns, and the clean-up of
// a field's value.
#pragma once

#include <string_view>

#include "base/vocabulary.h"

namespace kelvndr {

inline constexpr int dateColumns = 55;
inline constexpr int authorColumns = 71;
inline constexpr int subjectColumns = 67;

// What becomes of a run of blanks inside a value: an e-mail's folding
// leaves two where a line was broken, so there runs are joined into one.
enum class BlankRuns { kept, joined };

// `utf8` (well-formed UTF-8) with every control character (0 to 31, 127,
// U+0080 to U+009F) made a blank, runs of blanks joined or kept, blanks at
// both ends removed, then cut to `columns` (a character that would pass the
// limit is not taken, nor anything after it) and trailing blanks removed.
// No byte 27 is left.
Text fieldText(std::string_view utf8, int columns, BlankRuns runs);

}  // namespace kelvndr
