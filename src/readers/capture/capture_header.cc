/*
 * Takes author, subject and date from fixed lines and columns of the line store. headerField cuts
 * each one out by the rules of the encoding, and the subject is then upper-cased. A line that was
 * never filled reads as empty text, so a short capture gives empty fields.
 */
#include "readers/capture/capture_header.h"

#include <string_view>
#include <utility>

#include "base/text.h"

namespace kelvndr {

namespace {

constexpr int skippedCharacters = captureFieldFirstColumn - 1;

// The field of a header line, without the blanks at its end.
Text headerField(const LineStore& store, int line, Encoding encoding) {
  const std::string_view text = store.at(line);
  if (encoding == Encoding::utf8)
    return trimTrailingBlanks(
        leftColumns(afterCharacters(text, skippedCharacters), captureFieldColumns));
  // Columns 7 to 35 are 35 - 7 + 1 = 29 bytes.
  return trimTrailingBlanks(midPart(text, captureFieldFirstColumn, captureFieldColumns));
}

}  // namespace

MessageFields headerFields(const LineStore& store, Encoding encoding) {
  MessageFields fields;
  fields.encoding = encoding;
  fields.author = headerField(store, captureAuthorLine, encoding);
  Text subject = headerField(store, captureSubjectLine, encoding);
  fields.subject =
      encoding == Encoding::utf8 ? upperCaseUtf8(subject) : upperCase(std::move(subject));
  fields.date = headerField(store, captureDateLine, encoding);
  return fields;
}

}  // namespace kelvndr
