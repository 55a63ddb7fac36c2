/*
 * Answers questions about the Content-Type and Content-Disposition structures that libetpan has
 * parsed. The flowed-text tests rest on the parameter lookup, and each test accepts a null
 * structure, which stands for an absent or unreadable field.
 */
#include "readers/email/mime_types.h"

#include <libetpan/libetpan.h>

#include "readers/header_values.h"

namespace kelvndr {
namespace {

bool isTextType(const mailmime_type* type) {
  // tp_data is a union: its discrete member may be read only once tp_type says discrete.
  return type->tp_type == MAILMIME_TYPE_DISCRETE_TYPE &&
         type->tp_data.tp_discrete_type->dt_type == MAILMIME_DISCRETE_TYPE_TEXT;
}

}  // namespace

bool isPlainTextType(const mailmime_content* content) {
  if (content == nullptr || content->ct_type == nullptr) return true;
  if (content->ct_subtype == nullptr) return false;
  if (equalsNoCase(content->ct_subtype, "unknown")) return true;
  return isTextType(content->ct_type) && equalsNoCase(content->ct_subtype, "plain");
}

bool isHtmlType(const mailmime_content* content) {
  if (content == nullptr || content->ct_type == nullptr || content->ct_subtype == nullptr)
    return false;
  return isTextType(content->ct_type) && equalsNoCase(content->ct_subtype, "html");
}

// The first parameter of that name with a value counts. The pointer belongs to `content` and is
// valid only as long as it lives.
const char* contentParameter(const mailmime_content* content, const char* name) {
  if (content == nullptr || content->ct_parameters == nullptr) return nullptr;
  for (clistiter* i = clist_begin(content->ct_parameters); i; i = clist_next(i)) {
    const auto* p = static_cast<const mailmime_parameter*>(clist_content(i));
    if (p->pa_name != nullptr && p->pa_value != nullptr && equalsNoCase(p->pa_name, name))
      return p->pa_value;
  }
  return nullptr;
}

bool isFlowedText(const mailmime_content* content) {
  const char* format = contentParameter(content, "format");
  return format != nullptr && equalsNoCase(format, "flowed");
}

// delsp=yes has no effect without format=flowed.
bool isFlowedWithDelSp(const mailmime_content* content) {
  const char* delsp = contentParameter(content, "delsp");
  return isFlowedText(content) && delsp != nullptr && equalsNoCase(delsp, "yes");
}

// A null disposition gives false, so a part without the field is not taken for an attachment.
bool isAttachmentDisposition(const mailmime_disposition* disposition) {
  return disposition != nullptr && disposition->dsp_type != nullptr &&
         disposition->dsp_type->dsp_type == MAILMIME_DISPOSITION_TYPE_ATTACHMENT;
}

}  // namespace kelvndr
