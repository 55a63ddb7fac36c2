#include "quote/email/saved_email.h"

#include <libetpan/libetpan.h>

#include <algorithm>
#include <memory>

#include "quote/email/email_header.h"
#include "quote/email/encoded_words.h"
#include "quote/email/header_values.h"
#include "quote/email/mail_date.h"
#include "quote/email/plain_text.h"
#include "text/charsets.h"
#include "text/utf8_text.h"

namespace kelvndr {
namespace {

constexpr int dateColumns = 55;
constexpr int authorColumns = 71;
constexpr int subjectColumns = 67;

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

// Controls (0 to 31, 127 to 159) made blanks, runs of blanks made one,
// trimmed, cut to `columns`, trimmed again.
Text fieldText(std::string_view utf8, int columns) {
  Text clean;
  clean.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    const bool c1 = c == 0xc2 && i + 1 < utf8.size() &&
                    static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(utf8[i + 1]) <= 0x9f;
    const bool control = c < 32 || c == 127 || c1;
    if (c1) ++i;
    if (control || c == ' ') {
      if (!clean.empty() && clean.back() != ' ') clean += ' ';
    } else {
      clean += static_cast<char>(c);
    }
  }
  while (!clean.empty() && clean.back() == ' ') clean.pop_back();
  Text cut = leftColumns(clean, columns);
  while (!cut.empty() && cut.back() == ' ') cut.pop_back();
  return cut;
}

Text dateOf(const EmailHeader& h) {
  if (!h.date) return Text();
  if (std::optional<Text> field = mailDateField(*h.date)) return *field;
  return fieldText(utf8Mended(unfolded(*h.date)), dateColumns);
}

// The first mailbox's display name or address; nothing when the value is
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
  if (address.find('@') == std::string_view::npos || value.find(address) == std::string::npos)
    return std::nullopt;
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

KindReading readSavedEmail(std::string_view fileBytes) {
  const std::optional<EmailHeader> header = findEmailHeader(fileBytes);
  if (!header) return NotThisKind{};
  if (header->afterMboxSeparator && holdsSecondMessage(header->message.substr(header->bodyStart)))
    return Circumstance::moreThanOneMessage;
  std::optional<BoxLines> lines = plainTextLines(header->message);
  if (!lines) return Circumstance::noPlainText;

  BoxedMessage message;
  message.fields.encoding = Encoding::utf8;
  message.fields.date = dateOf(*header);
  message.fields.author = authorOf(*header);
  message.fields.subject = subjectOf(*header);
  message.lines = std::move(*lines);
  return message;
}

}  // namespace kelvndr
