// The HTML renderer on arbitrary bytes (made UTF-8, as the e-mail reader
// hands them over): it refuses or gives lines, in linear time, within its
// memory bound and without a fault, and the lines are what the box may hold:
// well-formed UTF-8 without line ends, never two empty ones in a row, none
// at either end; and they are the lines of the document parsed whole, with
// no run of text set aside.

#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "readers/email/html_text.h"
#include "text/charsets.h"

using kelvndr::Text;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Text utf8 =
      kelvndr::utf8Mended(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::optional<kelvndr::BoxLines> lines = kelvndr::htmlTextLines(utf8);
  const std::optional<kelvndr::BoxLines> whole =
      kelvndr::htmlTextLines(utf8, kelvndr::HtmlParse::whole);
  if (lines.has_value() != whole.has_value())
    kelvndr::fuzzing::fail("refused one way and not the other", __LINE__);
  if (!lines) return 0;
  if (lines->size() != whole->size())
    kelvndr::fuzzing::fail("other lines than the whole document's", __LINE__);
  for (std::size_t i = 0; i < lines->size(); ++i)
    if ((*lines)[i] != (*whole)[i])
      kelvndr::fuzzing::fail("other lines than the whole document's", __LINE__);
  bool lastEmpty = true;
  for (const std::string_view line : *lines) {
    if (!kelvndr::isWellFormedUtf8(line)) kelvndr::fuzzing::fail("a line is not UTF-8", __LINE__);
    if (line.find('\n') != Text::npos) kelvndr::fuzzing::fail("a line holds a LF", __LINE__);
    const bool empty = line.find_first_not_of('>') == Text::npos;
    if (empty && lastEmpty) kelvndr::fuzzing::fail("an empty line first or after one", __LINE__);
    lastEmpty = empty;
  }
  if (!lines->empty() && lastEmpty) kelvndr::fuzzing::fail("an empty line last", __LINE__);
  return 0;
}
