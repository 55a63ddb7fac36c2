#include "quote/email/plain_text.h"

#include <libetpan/libetpan.h>

#include <algorithm>
#include <memory>

#include "quote/email/encoded_words.h"
#include "quote/email/header_values.h"
#include "quote/email/mime_bound.h"
#include "quote/email/mime_types.h"
#include "text/charsets.h"

namespace kelvndr {
namespace {

struct MimeFree {
  void operator()(mailmime* m) const { mailmime_free(m); }
};
struct DecodedFree {
  void operator()(char* d) const { mailmime_decoded_part_free(d); }
};

bool isAttachment(const mailmime* part) {
  if (part->mm_mime_fields == nullptr) return false;
  for (clistiter* i = clist_begin(part->mm_mime_fields->fld_list); i; i = clist_next(i)) {
    const auto* field = static_cast<const mailmime_field*>(clist_content(i));
    if (field->fld_type == MAILMIME_FIELD_DISPOSITION && field->fld_data.fld_disposition &&
        field->fld_data.fld_disposition->dsp_type->dsp_type == MAILMIME_DISPOSITION_TYPE_ATTACHMENT)
      return true;
  }
  return false;
}

// The search: the message at the top is entered, a message inside is not;
// the bound before the parse keeps the depth within maxPartNesting.
const mailmime* firstPlainText(const mailmime* part, bool top) {
  switch (part->mm_type) {
    case MAILMIME_SINGLE:
      return isPlainTextType(part->mm_content_type) && !isAttachment(part) ? part : nullptr;
    case MAILMIME_MULTIPLE:
      for (clistiter* i = clist_begin(part->mm_data.mm_multipart.mm_mp_list); i;
           i = clist_next(i)) {
        if (const mailmime* found =
                firstPlainText(static_cast<const mailmime*>(clist_content(i)), false))
          return found;
      }
      return nullptr;
    case MAILMIME_MESSAGE:
      if (!top || part->mm_data.mm_message.mm_msg_mime == nullptr) return nullptr;
      return firstPlainText(part->mm_data.mm_message.mm_msg_mime, false);
    default:
      return nullptr;
  }
}

bool onlyBlanks(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// The part's lines: its body decoded by libetpan, in UTF-8. The lines are
// made from libetpan's buffer where no conversion is needed, so that the
// text is held once beside them.
std::vector<Text> linesOf(const mailmime_data& body, const mailmime_content* content) {
  const int encoding = body.dt_encoding == MAILMIME_MECHANISM_BASE64 ||
                               body.dt_encoding == MAILMIME_MECHANISM_QUOTED_PRINTABLE
                           ? body.dt_encoding
                           : MAILMIME_MECHANISM_BINARY;
  std::size_t index = 0;
  char* decoded = nullptr;
  std::size_t length = 0;
  std::string_view bytes(body.dt_data.dt_text.dt_data, body.dt_data.dt_text.dt_length);
  std::unique_ptr<char, DecodedFree> owned;
  if (mailmime_part_parse(bytes.data(), bytes.size(), &index, encoding, &decoded, &length) ==
      MAILIMF_NO_ERROR) {
    owned.reset(decoded);
    bytes = std::string_view(decoded, length);
  }
  const char* charset = content ? mailmime_content_param_get(const_cast<mailmime_content*>(content),
                                                             const_cast<char*>("charset"))
                                : nullptr;
  // Eight-bit mail sent without a label, or labelled US-ASCII, is UTF-8
  // when it reads as UTF-8.
  const bool ascii = charset == nullptr || equalsNoCase(charset, "us-ascii");
  if (ascii && isWellFormedUtf8(bytes)) return boxLinesOf(bytes);
  std::optional<std::string> utf8 = utf8FromCharset(bytes, ascii ? "US-ASCII" : charset);
  if (!utf8) utf8 = utf8Mended(bytes);
  owned.reset();
  return boxLinesOf(*utf8);
}

std::optional<std::vector<Text>> plainTextIn(std::string_view given) {
  std::size_t index = 0;
  mailmime* parsed = nullptr;
  if (mailmime_parse(given.data(), given.size(), &index, &parsed) != MAILIMF_NO_ERROR)
    return std::nullopt;
  std::unique_ptr<mailmime, MimeFree> mime(parsed);
  const mailmime* text = firstPlainText(mime.get(), true);
  if (text == nullptr || text->mm_data.mm_single == nullptr) return std::nullopt;
  const mailmime_data& body = *text->mm_data.mm_single;
  if (body.dt_type != MAILMIME_DATA_TEXT) return std::nullopt;
  return linesOf(body, text->mm_content_type);
}

}  // namespace

std::optional<std::vector<Text>> plainTextLines(std::string_view message) {
  useIcuForLibetpan();
  // Most e-mails' text comes before their attachments: the parse is first
  // given the message up to the end of the part that looks like the text,
  // and the whole only when that part is not taken after all.
  const MimeInput first = boundedForMimeParse(message, true);
  if (std::optional<std::vector<Text>> lines = plainTextIn(first.of(message))) return lines;
  if (!first.ended) return std::nullopt;
  return plainTextIn(boundedForMimeParse(message, false).of(message));
}

std::vector<Text> boxLinesOf(std::string_view text) {
  std::vector<Text> lines;
  lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t lf = text.find('\n', at);
    if (lf == std::string_view::npos) lf = text.size();
    std::size_t end = lf;
    if (end > at && text[end - 1] == '\r' && lf < text.size()) --end;
    Text line(text.substr(at, end - at));
    std::erase(line, '\0');
    lines.push_back(std::move(line));
    at = lf + 1;
  }
  const auto signature = std::find(lines.rbegin(), lines.rend(), "-- ");
  if (signature != lines.rend()) lines.erase(std::prev(signature.base()), lines.end());
  // The lines of only blanks at both ends go, the others staying where
  // they are: a copy of them would hold the text twice.
  while (!lines.empty() && onlyBlanks(lines.back())) lines.pop_back();
  const auto first = std::find_if_not(lines.begin(), lines.end(), onlyBlanks);
  lines.erase(lines.begin(), first);
  return lines;
}

}  // namespace kelvndr
