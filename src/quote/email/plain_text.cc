#include "quote/email/plain_text.h"

#include <libetpan/libetpan.h>

#include <memory>

#include "quote/email/encoded_words.h"
#include "quote/email/header_values.h"
#include "quote/email/mime_bound.h"
#include "text/charsets.h"

namespace kelvndr {
namespace {

struct MimeFree {
  void operator()(mailmime* m) const { mailmime_free(m); }
};
struct DecodedFree {
  void operator()(char* d) const { mailmime_decoded_part_free(d); }
};

bool isPlainText(const mailmime_content* content) {
  // No Content-Type: text/plain. libetpan reads one it cannot read whole as
  // text/plain too, but one of a type alone ("text") as TYPE/unknown: that
  // is text/plain as well.
  if (content == nullptr || content->ct_type == nullptr) return true;
  const mailmime_type* type = content->ct_type;
  if (content->ct_subtype != nullptr && equalsNoCase(content->ct_subtype, "unknown")) return true;
  return type->tp_type == MAILMIME_TYPE_DISCRETE_TYPE &&
         type->tp_data.tp_discrete_type->dt_type == MAILMIME_DISCRETE_TYPE_TEXT &&
         content->ct_subtype != nullptr && equalsNoCase(content->ct_subtype, "plain");
}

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
      return isPlainText(part->mm_content_type) && !isAttachment(part) ? part : nullptr;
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

std::string decodedBody(const mailmime_data& body) {
  const int encoding = body.dt_encoding == MAILMIME_MECHANISM_BASE64 ||
                               body.dt_encoding == MAILMIME_MECHANISM_QUOTED_PRINTABLE
                           ? body.dt_encoding
                           : MAILMIME_MECHANISM_BINARY;
  std::size_t index = 0;
  char* decoded = nullptr;
  std::size_t length = 0;
  if (mailmime_part_parse(body.dt_data.dt_text.dt_data, body.dt_data.dt_text.dt_length, &index,
                          encoding, &decoded, &length) != MAILIMF_NO_ERROR)
    return std::string(body.dt_data.dt_text.dt_data, body.dt_data.dt_text.dt_length);
  std::unique_ptr<char, DecodedFree> owned(decoded);
  return std::string(decoded, length);
}

std::string inUtf8(const std::string& bytes, const mailmime_content* content) {
  const char* charset = content ? mailmime_content_param_get(const_cast<mailmime_content*>(content),
                                                             const_cast<char*>("charset"))
                                : nullptr;
  // Eight-bit mail sent without a label, or labelled US-ASCII, is UTF-8
  // when it reads as UTF-8.
  const bool ascii = charset == nullptr || equalsNoCase(charset, "us-ascii");
  if (ascii && isWellFormedUtf8(bytes)) return bytes;
  std::optional<std::string> utf8 = utf8FromCharset(bytes, ascii ? "US-ASCII" : charset);
  return utf8 ? std::move(*utf8) : utf8Mended(bytes);
}

}  // namespace

std::optional<std::string> plainTextOf(std::string_view message) {
  useIcuForLibetpan();
  const std::string bounded = boundedForMimeParse(message);
  std::size_t index = 0;
  mailmime* parsed = nullptr;
  if (mailmime_parse(bounded.data(), bounded.size(), &index, &parsed) != MAILIMF_NO_ERROR)
    return std::nullopt;
  std::unique_ptr<mailmime, MimeFree> mime(parsed);
  const mailmime* text = firstPlainText(mime.get(), true);
  if (text == nullptr || text->mm_data.mm_single == nullptr) return std::nullopt;
  const mailmime_data& body = *text->mm_data.mm_single;
  if (body.dt_type != MAILMIME_DATA_TEXT) return std::nullopt;
  return inUtf8(decodedBody(body), text->mm_content_type);
}

}  // namespace kelvndr
