// The saved e-mail reader: a message saved from a mail client (an .eml
// file, a maildir file, a one-message mbox) quoted by its own Date, From
// and Subject, with its plain-text body in the box.
#pragma once

#include <string_view>

#include "readers/message_readers.h"

namespace kelvndr {

// The reader of readers/message_readers.h. Which files are e-mails: email_header.h.
// Refused: an mbox file holding a second message (moreThanOneMessage), an
// e-mail with no text to quote (noTextToQuote) or with HTML too complex to
// read (htmlTooComplex; plain_text.h).
//
// The fields, in UTF-8, each with its controls made blanks, its runs of
// blanks made one, trimmed, then cut by columns:
//   date     mail_date.h's field, or else the value as written (55 columns);
//            empty without a Date field;
//   author   the display name of From's first mailbox, its encoded words
//            decoded, or without one its address, or the value as written
//            when it is no mailbox (71 columns);
//   subject  the value, its encoded words decoded, upper-cased (67 columns).
// The box: plain_text.h's lines.
MessageReading readSavedEmail(std::string_view fileBytes);

}  // namespace kelvndr
