#include "readers/email/mime_types.h"

#include <libetpan/libetpan.h>

#include "readers/email/header_values.h"

namespace kelvndr {

bool isPlainTextType(const mailmime_content* content) {
  if (content == nullptr || content->ct_type == nullptr) return true;
  if (content->ct_subtype == nullptr) return false;
  if (equalsNoCase(content->ct_subtype, "unknown")) return true;
  const mailmime_type* type = content->ct_type;
  return type->tp_type == MAILMIME_TYPE_DISCRETE_TYPE &&
         type->tp_data.tp_discrete_type->dt_type == MAILMIME_DISCRETE_TYPE_TEXT &&
         equalsNoCase(content->ct_subtype, "plain");
}

bool isAttachmentDisposition(const mailmime_disposition* disposition) {
  return disposition != nullptr && disposition->dsp_type != nullptr &&
         disposition->dsp_type->dsp_type == MAILMIME_DISPOSITION_TYPE_ATTACHMENT;
}

}  // namespace kelvndr
