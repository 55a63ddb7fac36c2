// The offline mail reader's saves, from arbitrary file bytes: a file is a
// save, a save refused for holding more than one message, or no save; a
// save's fields are clean UTF-8 within their columns, and its box lines
// are well-formed UTF-8 without blank lines at either end.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "base/errors.h"
#include "fuzz_support.h"
#include "readers/offline/offline_save.h"
#include "text/utf8_text.h"

namespace {

bool wellFormed(std::string_view t) {
  // A character after the text could not end a sequence it leaves cut short.
  return kelvndr::encodingOf(std::string(t) + "\xc3\xa9") == kelvndr::Encoding::utf8;
}

bool isBlank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

void checkField(const kelvndr::Text& field, int columns) {
  FUZZ_CHECK(wellFormed(field));
  FUZZ_CHECK(kelvndr::textColumns(field) <= columns);
  FUZZ_CHECK(field.empty() || (field.front() != ' ' && field.back() != ' '));
  for (std::size_t at = 0; at < field.size(); ++at) {
    const auto byte = static_cast<unsigned char>(field[at]);
    FUZZ_CHECK(byte >= 0x20 && byte != 0x7F);
    // No C1 control, U+0080 to U+009F.
    if (byte == 0xC2 && at + 1 < field.size())
      FUZZ_CHECK(static_cast<unsigned char>(field[at + 1]) > 0x9F);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  kelvndr::MessageReading reading = kelvndr::readOfflineSave(bytes);
  if (const auto* refusal = std::get_if<kelvndr::Circumstance>(&reading)) {
    FUZZ_CHECK(*refusal == kelvndr::Circumstance::moreThanOneMessage);
    return 0;
  }
  const auto* message = std::get_if<kelvndr::Message>(&reading);
  if (message == nullptr) return 0;
  // The reader's own lines, as it made them.
  const auto& lines = dynamic_cast<const kelvndr::BoxLines&>(*message->lines);

  // A save begins with its line of '=' (NULs are dropped from lines).
  std::string_view start = bytes;
  if (start.starts_with("\xEF\xBB\xBF")) start.remove_prefix(3);
  const std::size_t first = start.find_first_not_of('\0');
  FUZZ_CHECK(first != std::string_view::npos && start[first] == '=');

  const kelvndr::MessageFields& fields = message->fields;
  FUZZ_CHECK(fields.encoding == kelvndr::Encoding::utf8);
  checkField(fields.date, 55);
  checkField(fields.author, 71);
  checkField(fields.subject, 67);
  FUZZ_CHECK(kelvndr::upperCaseUtf8(fields.subject) == fields.subject);

  for (const std::string_view line : lines) {
    FUZZ_CHECK(wellFormed(line));
    FUZZ_CHECK(line.find('\0') == kelvndr::Text::npos);
  }
  if (!lines.empty()) {
    FUZZ_CHECK(!isBlank(lines.front()));
    FUZZ_CHECK(!isBlank(lines.back()));
  }
  return 0;
}
