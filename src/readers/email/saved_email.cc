#include "readers/email/saved_email.h"

#include <libetpan/libetpan.h>

#include <algorithm>
#include <memory>

#include "message/field_text.h"
#include "readers/email/email_header.h"
#include "readers/email/encoded_words.h"
#include "readers/email/mbox_separator.h"
#include "readers/email/plain_text.h"
#include "readers/header_values.h"
#include "readers/mail_date.h"
#include "readers/second_message.h"
#include "text/charsets.h"
#include "text/utf8_text.h"

namespace kelvndr {
namespace {

struct MailboxListFree {
  void operator()(mailimf_mailbox_list* l) const { mailimf_mailbox_list_free(l); }
};

// The value with its line breaks taken out.
std::string unfolded(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value)
    if (c != '\r' && c != '\n') out += c;
  return out;
}

// A field's value as the intro lines take it; an e-mail's folding leaves
// runs of blanks, which are joined.
Text fieldText(std::string_view utf8, int columns) {
  return fieldText(utf8, columns, BlankRuns::joined);
}

Text dateOf(const EmailHeader& h) {
  if (!h.date) return mboxSeparatorDate(h.separatorLine).value_or(Text());
  if (std::optional<Text> field = mailDateField(*h.date)) return *field;
  return fieldText(utf8Mended(unfolded(*h.date)), dateColumns);
}

// The text of the comment that follows `at` after blanks, its quoted pairs
// undone, or nothing.
std::string commentAfter(std::string_view value, std::size_t at) {
  at = value.find_first_not_of(" \t", at);
  if (at == std::string_view::npos || value[at] != '(') return {};
  std::string text;
  int depth = 0;
  for (std::size_t i = at; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\\' && i + 1 < value.size()) {
      text += value[++i];
      continue;
    }
    if (c == '(' && depth++ == 0) continue;
    if (c == ')' && --depth == 0) return text;
    text += c;
  }
  return {};  // not closed
}

// The first mailbox's display name, or the comment after its address, or
// its address; nothing when the value is
// not a mailbox list. libetpan joins words that are no address into one
// ("Margaret Okafor at example.org @ home" into
// "MargaretOkaforatexample.org@home"): an address that does not stand in
// the value as written, or has no '@', is none.
std::optional<std::string> mailboxName(const std::string& value) {
  if (!commentsNestWithinBound(value)) return std::nullopt;
  std::size_t index = 0;
  mailimf_mailbox_list* parsed = nullptr;
  if (mailimf_mailbox_list_parse(value.data(), value.size(), &index, &parsed) != MAILIMF_NO_ERROR)
    return std::nullopt;
  std::unique_ptr<mailimf_mailbox_list, MailboxListFree> list(parsed);
  // libetpan stops without complaint before what it cannot read.
  std::size_t rest = index;
  if (mailimf_cfws_parse(value.data(), value.size(), &rest) != MAILIMF_NO_ERROR) rest = index;
  if (value.find_first_not_of(" \t", rest) != std::string::npos) return std::nullopt;
  clistiter* first = clist_begin(list->mb_list);
  if (first == nullptr) return std::nullopt;
  const auto* mailbox = static_cast<const mailimf_mailbox*>(clist_content(first));
  if (mailbox->mb_display_name != nullptr) {
    std::string name = decodedPhrase(mailbox->mb_display_name);
    if (name.find_first_not_of(' ') != std::string::npos) return name;
  }
  if (mailbox->mb_addr_spec == nullptr) return std::nullopt;
  const std::string_view address(mailbox->mb_addr_spec);
  const std::size_t written = value.find(address);
  if (address.find('@') == std::string_view::npos || written == std::string::npos)
    return std::nullopt;
  // libetpan passes over the comment of the old form "ann@example.org (Ann
  // Lee)", which names the author.
  std::string name = decodedPhrase(commentAfter(value, written + address.size()));
  if (name.find_first_not_of(' ') != std::string::npos) return name;
  return utf8Mended(mailbox->mb_addr_spec);
}

Text authorOf(const EmailHeader& h) {
  const std::string value = unfolded(*h.from);
  if (std::optional<std::string> name = mailboxName(value)) return fieldText(*name, authorColumns);
  return fieldText(utf8Mended(value), authorColumns);
}

Text subjectOf(const EmailHeader& h) {
  if (!h.subject) return Text();
  return fieldText(upperCaseUtf8(decodedPhrase(unfolded(*h.subject))), subjectColumns);
}

}  // namespace

MessageReading readSavedEmail(std::string_view fileBytes) {
  const std::optional<EmailHeader> header = findEmailHeader(fileBytes);
  if (!header) return NotThisKind{};
  if (header->afterMboxSeparator &&
      holdsSecondMessage(LfLines(header->message.substr(header->bodyStart)),
                         [](std::size_t, std::string_view line) { return isMboxSeparator(line); }))
    return Circumstance::moreThanOneMessage;
  // An mbox written without Content-Length escapes "From " lines as mboxrd
  // does; one with it (mutt's) escapes nothing.
  std::string unescaped;
  std::string_view mime = header->message;
  if (header->afterMboxSeparator && !header->hasContentLength && holdsMboxrdEscape(mime)) {
    unescaped = withMboxrdEscapesUndone(mime);
    mime = unescaped;
  }
  EmailText text = emailText(mime);
  if (const Circumstance* refusal = std::get_if<Circumstance>(&text)) return *refusal;

  Message message;
  message.fields.encoding = Encoding::utf8;
  message.fields.date = dateOf(*header);
  message.fields.author = authorOf(*header);
  message.fields.subject = subjectOf(*header);
  message.lines = std::make_unique<BoxLines>(std::move(std::get<BoxLines>(text)));
  return message;
}

}  // namespace kelvndr
