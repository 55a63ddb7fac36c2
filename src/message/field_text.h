// The three fields of a message of another kind than the capture (a saved
// e-mail, an offline reader's save), made fit for the intro lines: the
// intro lines' own texts, the widths that keep each intro line within 79
// columns, and the clean-up and the cut of a field's value.
#pragma once

#include <string_view>

#include "base/vocabulary.h"

namespace kelvndr {

// The texts around the fields in the intro lines (quote/quoted_layout.h):
// "In A Message Written On " DATE, "Regarding (" SUBJECT ")", AUTHOR
// " Wrote :".
inline constexpr std::string_view dateIntro = "In A Message Written On ";
inline constexpr std::string_view subjectIntro = "Regarding (";
inline constexpr std::string_view subjectClose = ")";
inline constexpr std::string_view authorClose = " Wrote :";

// A field's width: what an intro line of 79 columns leaves it.
inline constexpr int introLineColumns = 79;
inline constexpr int dateColumns = introLineColumns - static_cast<int>(dateIntro.size());
inline constexpr int authorColumns = introLineColumns - static_cast<int>(authorClose.size());
inline constexpr int subjectColumns =
    introLineColumns - static_cast<int>(subjectIntro.size() + subjectClose.size());
static_assert(dateColumns == 55 && authorColumns == 71 && subjectColumns == 67);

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
