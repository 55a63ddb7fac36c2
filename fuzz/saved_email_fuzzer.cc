// The saved e-mail reader on arbitrary file bytes: it declines, refuses or
// gives fields and box lines, in linear time and without a fault, and what
// it gives is what the intro lines and the box may hold: well-formed UTF-8
// without controls in fields within their columns, lines without line ends.
// The bytes taken as a text are quoted the same from a single-part e-mail
// as from the plain part of a multipart/alternative and of a
// multipart/mixed with an attachment.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fuzz_support.h"
#include "readers/email/saved_email.h"
#include "text/charsets.h"
#include "text/utf8_text.h"

using kelvndr::Text;

namespace {

bool hasControl(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 32 || c == 127) return true;
    if (c == 0xc2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) <= 0x9f)
      return true;
  }
  return false;
}

void checkField(const Text& field, int columns) {
  if (!kelvndr::isWellFormedUtf8(field)) kelvndr::fuzzing::fail("a field is not UTF-8", __LINE__);
  if (hasControl(field)) kelvndr::fuzzing::fail("a field holds a control", __LINE__);
  if (kelvndr::textColumns(field) > columns)
    kelvndr::fuzzing::fail("a field is too wide", __LINE__);
  if (!field.empty() && (field.front() == ' ' || field.back() == ' '))
    kelvndr::fuzzing::fail("a field is not trimmed", __LINE__);
  if (field.find("  ") != Text::npos) kelvndr::fuzzing::fail("a field holds two blanks", __LINE__);
}

const std::string header =
    "From: Margaret Okafor <margaret@example.org>\n"
    "Subject: Re: winter swap meet\n"
    "MIME-Version: 1.0\n";
const std::string textPart = "Content-Type: text/plain; charset=utf-8\n\n";

// The lines quoted, or nothing for a refusal.
std::optional<std::vector<std::string>> quotedLines(const std::string& file) {
  const kelvndr::MessageReading reading = kelvndr::readSavedEmail(file);
  const auto* message = std::get_if<kelvndr::Message>(&reading);
  if (message == nullptr) return std::nullopt;
  std::vector<std::string> lines;
  for (const std::string_view line : dynamic_cast<const kelvndr::BoxLines&>(*message->lines))
    lines.emplace_back(line);
  return lines;
}

void checkTextInParts(std::string_view text) {
  // A line of the text that is a delimiter would end the part.
  if (text.find("=_k") != std::string_view::npos) return;
  const std::string body(text);
  const auto alone = quotedLines(header + textPart + body + "\n");
  const auto alternative =
      quotedLines(header + "Content-Type: multipart/alternative; boundary==_k1\n\n--=_k1\n" +
                  textPart + body + "\n--=_k1\nContent-Type: text/html\n\n<p>x</p>\n--=_k1--\n");
  const auto mixed = quotedLines(
      header + "Content-Type: multipart/mixed; boundary=\"=_k2\"\n\n--=_k2\n" + textPart + body +
      "\n--=_k2\nContent-Type: application/pdf\nContent-Disposition: attachment\n\nx\n--=_k2--\n");
  // A text with no line to quote gives way to the HTML alternative.
  const auto expected = alone ? alone : std::optional<std::vector<std::string>>({"x"});
  if (alternative != expected) kelvndr::fuzzing::fail("the alternative's text differs", __LINE__);
  if (mixed != alone) kelvndr::fuzzing::fail("the mixed part's text differs", __LINE__);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const kelvndr::MessageReading reading = kelvndr::readSavedEmail(bytes);
  checkTextInParts(bytes);
  const auto* message = std::get_if<kelvndr::Message>(&reading);
  if (message == nullptr) return 0;
  // The reader's own lines, as it made them.
  const auto& lines = dynamic_cast<const kelvndr::BoxLines&>(*message->lines);
  if (message->fields.encoding != kelvndr::Encoding::utf8)
    kelvndr::fuzzing::fail("the fields are not UTF-8", __LINE__);
  checkField(message->fields.date, 55);
  checkField(message->fields.author, 71);
  checkField(message->fields.subject, 67);
  for (const std::string_view line : lines) {
    if (!kelvndr::isWellFormedUtf8(line)) kelvndr::fuzzing::fail("a line is not UTF-8", __LINE__);
    if (line.find('\n') != Text::npos || line.find('\0') != Text::npos)
      kelvndr::fuzzing::fail("a line holds a LF or a NUL", __LINE__);
  }
  if (!lines.empty() && (lines.front().find_first_not_of(" \t") == Text::npos ||
                         lines.back().find_first_not_of(" \t") == Text::npos))
    kelvndr::fuzzing::fail("blank lines at an end of the box", __LINE__);
  return 0;
}
