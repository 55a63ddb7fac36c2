/*
 * Cleans a field's value in one pass over its bytes, then trims and cuts it.
 */
#include "message/field_text.h"

#include "base/text.h"
#include "text/utf8_text.h"

namespace kelvndr {

Text fieldText(std::string_view utf8, int columns, BlankRuns runs) {
  Text clean;
  clean.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // U+0080 to U+009F are C2 80 to C2 9F.
    const bool c1 = c == 0xc2 && i + 1 < utf8.size() &&
                    static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(utf8[i + 1]) <= 0x9f;
    const bool control = c < 32 || c == 127 || c1;
    // Takes the pair's second byte too, which would otherwise be copied as a stray continuation
    // byte.
    if (c1) ++i;
    if (control || c == ' ') {
      const bool joinsARun = runs == BlankRuns::joined && !clean.empty() && clean.back() == ' ';
      if (!clean.empty() && !joinsARun) clean += ' ';
    } else {
      clean += static_cast<char>(c);
    }
  }
  // The cut can fall just after a blank, hence the second trim: "ab cd" at 3 columns gives "ab".
  return trimTrailingBlanks(leftColumns(trimTrailingBlanks(clean), columns));
}

}  // namespace kelvndr
