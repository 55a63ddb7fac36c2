#include "readers/offline/offline_save.h"

#include <deque>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/text.h"
#include "message/ascii.h"
#include "message/field_text.h"
#include "message/message.h"
#include "readers/mail_date.h"
#include "readers/offline/save_body.h"
#include "readers/offline/save_header.h"
#include "readers/second_message.h"
#include "text/charsets.h"
#include "text/line_splitting.h"
#include "text/utf8_text.h"

namespace kelvndr {

namespace {

// Whether the data's first line can be a record header's line of '=':
// nothing but '=' (and NULs, which the line rules drop) up to a line end.
// So that a file of any other kind costs no more than this look.
bool mayBeginRecord(std::string_view data) {
  std::size_t at = 0;
  while (at < data.size() && (data[at] == '=' || data[at] == '\0')) ++at;
  return at >= saveRuleLength && (at == data.size() || data[at] == '\r' || data[at] == '\n');
}

[[noreturn]] void tooMuchText() {
  raiseError(ErrorNumber::outOfStringSpace, Circumstance::lineStoreFull);
}

// The data as UTF-8 from Latin-1.
std::string utf8FromLatin1(std::string_view data) {
  std::optional<std::string> text = utf8FromCharset(data, "ISO-8859-1");
  // ICU's Latin-1 converter is built in: only a lack of memory keeps it
  // from opening.
  if (!text) raiseError(ErrorNumber::outOfStringSpace);
  return std::move(*text);
}

// The save's lines in UTF-8: views into its data when that is well-formed
// UTF-8, into its data converted from Latin-1 otherwise, or, for a line
// that held a NUL, into a copy without it. They cost what a captured
// message's lines would cost in the line store, within the same bound.
class SaveLines {
 public:
  explicit SaveLines(std::string_view data) {
    // Every byte of the data stands in a line or a line end, and a line
    // costs more than its line end: data beyond the bound cannot fit. It
    // is refused before it is converted.
    if (data.size() > lineStoreBudget) tooMuchText();
    // One pass finds the line ends, the NULs and whether any byte is above
    // ASCII; the conversion keeps every ASCII byte as it is, so what the
    // pass found holds for the converted text too.
    DataSurvey survey;
    survey.feed(data);
    std::string_view text = data;
    if (survey.sawByteAbove127() && encodingOf(data) != Encoding::utf8) {
      converted_ = utf8FromLatin1(data);
      text = converted_;
    }
    std::size_t budgetUsed = 0;
    LineCursor cursor(text, survey.lineEnds(), survey.sawNul());
    while (!cursor.atEnd()) {
      const LineSpan span = cursor.next();
      budgetUsed += span.end - span.begin + lineOverhead;
      if (budgetUsed > lineStoreBudget) tooMuchText();
      if (span.hasNul) {
        std::string& copy = copies_.emplace_back();
        appendWithoutNuls(text, span, copy);
        lines_.push_back(copy);
      } else {
        lines_.push_back(text.substr(span.begin, span.end - span.begin));
      }
    }
  }
  SaveLines(const SaveLines&) = delete;
  SaveLines& operator=(const SaveLines&) = delete;

  std::span<const std::string_view> lines() const { return lines_; }

 private:
  std::string converted_;
  std::deque<std::string> copies_;
  std::vector<std::string_view> lines_;
};

// A field's value as the intro lines take it, blanks inside it kept.
Text cutTo(std::string_view utf8, int columns) {
  return fieldText(utf8, columns, BlankRuns::kept);
}

MessageFields fieldsOf(std::span<const std::string_view> lines, std::size_t headerEnd) {
  const auto value = [&](std::string_view label) {
    return labelledValue(lines, 1, headerEnd, label).value_or(std::string_view());
  };
  MessageFields fields;
  fields.encoding = Encoding::utf8;
  const std::string_view date = value("Date");
  const std::optional<Text> mailDate = mailDateField(date);
  fields.date = mailDate ? *mailDate : cutTo(date, dateColumns);
  fields.author = cutTo(value("From"), authorColumns);
  // Cut before it is upper-cased as well as after, so that a long value
  // costs no more than its first columns.
  const Text subject = cutTo(value("Subj"), subjectColumns);
  fields.subject = cutTo(upperCaseUtf8(subject), subjectColumns);
  return fields;
}

}  // namespace

MessageReading readOfflineSave(std::string_view fileBytes) {
  const std::string_view data = withoutUtf8ByteOrderMark(fileBytes);
  if (!mayBeginRecord(data)) return NotThisKind{};

  const SaveLines save(data);
  const std::span<const std::string_view> lines = save.lines();
  const std::optional<std::size_t> headerEnd = recordHeaderEnd(lines, 0);
  if (!headerEnd) return NotThisKind{};
  const auto has = [&](std::string_view label) {
    return labelledValue(lines, 1, *headerEnd, label).has_value();
  };
  if (!has("From") || !(has("Date") || has("Subj"))) return NotThisKind{};

  const std::size_t bodyStart = *headerEnd + 1;
  // "Save all": a record header right after an empty line.
  if (holdsSecondMessage(lines.subspan(bodyStart), [&](std::size_t at, std::string_view) {
        return recordHeaderEnd(lines, bodyStart + at).has_value();
      }))
    return Circumstance::moreThanOneMessage;

  Message message;
  message.fields = fieldsOf(lines, *headerEnd);
  const std::span<const std::string_view> body = quotedBodyLines(lines.subspan(bodyStart));
  std::size_t bytes = 0;
  for (const std::string_view line : body) bytes += line.size();
  auto boxLines = std::make_unique<BoxLines>();
  boxLines->reserve(body.size(), bytes);
  for (const std::string_view line : body) boxLines->add(line);
  message.lines = std::move(boxLines);
  return message;
}

}  // namespace kelvndr
