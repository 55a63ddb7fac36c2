/*
 * Matches a file's first bytes against a table where the first hit wins, then maps the mark to a
 * cause that is returned or raised.
 */
#include "text/byte_order_marks.h"

#include "base/errors.h"

namespace kelvndr {

namespace {

struct MarkBytes {
  // Marks holding NULs need an explicit length: measured as a C string, 00 00 FE FF would be empty
  // and match every file.
  std::string_view bytes;
  ByteOrderMark mark;
};

// In the order they are looked for.
constexpr MarkBytes marks[] = {
    {std::string_view("\xff\xfe\0\0", 4), ByteOrderMark::utf32},
    {std::string_view("\0\0\xfe\xff", 4), ByteOrderMark::utf32},
    {"\xff\xfe", ByteOrderMark::utf16},
    {"\xfe\xff", ByteOrderMark::utf16},
};

}  // namespace

ByteOrderMark byteOrderMarkOf(std::string_view firstBytes) {
  for (const MarkBytes& m : marks) {
    // Input shorter than a mark never matches it, so FF FE alone gives utf16.
    if (firstBytes.starts_with(m.bytes)) return m.mark;
  }
  return ByteOrderMark::none;
}

std::optional<Circumstance> refusalOfMarkedText(ByteOrderMark mark) {
  if (mark == ByteOrderMark::utf32) return Circumstance::utf32Text;
  if (mark == ByteOrderMark::utf16) return Circumstance::utf16Text;
  return std::nullopt;
}

void refuseMarkedText(ByteOrderMark mark) {
  if (const std::optional<Circumstance> refusal = refusalOfMarkedText(mark))
    raiseError(ErrorNumber::notAMessageToQuote, *refusal);
}

}  // namespace kelvndr
