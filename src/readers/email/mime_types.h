// How the e-mail reader takes libetpan's reading of a part's Content-Type
// and Content-Disposition.
#pragma once

struct mailmime_content;
struct mailmime_disposition;

namespace kelvndr {

// Whether a part of this Content-Type (nullptr: none, or one libetpan
// cannot read) is text/plain. libetpan reads a type alone ("text") as
// TYPE/unknown: that is text/plain as well.
bool isPlainTextType(const mailmime_content* content);

// Whether a part of this Content-Type is text/html.
bool isHtmlType(const mailmime_content* content);

// The value of the Content-Type's parameter `name` (in any case), or
// nullptr without one.
const char* contentParameter(const mailmime_content* content, const char* name);

// Whether a text of this Content-Type is format=flowed (RFC 3676), and
// whether with delsp=yes; names and values in any case.
bool isFlowedText(const mailmime_content* content);
bool isFlowedWithDelSp(const mailmime_content* content);

// Whether a part of this Content-Disposition is an attachment.
bool isAttachmentDisposition(const mailmime_disposition* disposition);

}  // namespace kelvndr
