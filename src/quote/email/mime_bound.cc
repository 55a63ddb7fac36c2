/*
 * Copies a message line by line into a new string, leaving out header fields whose comments nest
 * too deep and the bodies of parts nested past the limit. Header lines are gathered into fields;
 * the blank line that ends a header decides from its Content-Type whether a frame goes on the
 * stack. Body lines are matched against the boundaries of the open frames, and a match ends the
 * frames inside and may begin another header. The height of the stack is the depth the limit is
 * held to.
 */
#include "quote/email/mime_bound.h"

#include <libetpan/libetpan.h>

#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <vector>

#include "quote/email/header_values.h"

namespace kelvndr {
namespace {

bool isBlankOrTab(char c) {
  return c == ' ' || c == '\t';
}

// What a part's Content-Type makes of its body, as libetpan reads it.
struct Nesting {
  bool multipart = false;
  bool message = false;
  std::string boundary;
};

Nesting nestingOf(std::string_view contentType) {
  Nesting n;
  // The comment check must come before the parse, which recurses into comments. A value refused
  // here or by the parse counts as a part with nothing inside.
  if (contentType.empty() || !commentsNestWithinBound(contentType)) return n;
  std::size_t index = 0;
  mailmime_content* content = nullptr;
  if (mailmime_content_parse(contentType.data(), contentType.size(), &index, &content) !=
      MAILIMF_NO_ERROR)
    return n;
  const mailmime_type* type = content->ct_type;
  if (type->tp_type == MAILMIME_TYPE_COMPOSITE_TYPE) {
    const int composite = type->tp_data.tp_composite_type->ct_type;
    if (composite == MAILMIME_COMPOSITE_TYPE_MULTIPART) {
      char* boundary = mailmime_extract_boundary(content);
      if (boundary) {
        n.multipart = true;
        n.boundary = boundary;
        std::free(boundary);
      }
    } else if (composite == MAILMIME_COMPOSITE_TYPE_MESSAGE && content->ct_subtype &&
               equalsNoCase(content->ct_subtype, "rfc822")) {
      n.message = true;
    }
  }
  mailmime_content_free(content);
  return n;
}

// The walk over the message's lines, copying what libetpan may be given.
class Bounder {
 public:
  // Lines are copied at most once and nothing is added, so the output never outgrows this
  // reservation.
  explicit Bounder(std::string_view message) : message_(message) { out_.reserve(message.size()); }

  std::string run() {
    inHeader_ = true;
    for (std::size_t at = 0; at < message_.size();) {
      const std::size_t lf = message_.find('\n', at);
      const std::size_t next = lf == std::string_view::npos ? message_.size() : lf + 1;
      std::string_view line = message_.substr(at, next - at);
      std::string_view text = line;
      if (text.ends_with('\n')) text.remove_suffix(1);
      if (text.ends_with('\r')) text.remove_suffix(1);
      if (inHeader_) {
        headerLine(line, text);
      } else {
        bodyLine(line, text);
      }
      at = next;
    }
    // A message that ends inside a header has no blank line to close its last field, which still
    // has to be checked.
    if (inHeader_) endField();
    return std::move(out_);
  }

 private:
  struct Frame {
    std::string boundary;  // empty: the message of a message/rfc822 part
  };

  void headerLine(std::string_view line, std::string_view text) {
    if (text.empty()) {
      endHeader();
      out_ += line;
      return;
    }
    if (!isBlankOrTab(text[0])) {
      endField();
      fieldStart_ = out_.size();
      // 12 is the length of "content-type": blanks may stand before the colon, but
      // "Content-Type-X:" is another field.
      fieldIsContentType_ =
          startsWithNoCase(text, "content-type") && text.find(':') != std::string_view::npos &&
          text.substr(12, text.find(':') - 12).find_first_not_of(" \t") == std::string_view::npos;
      contentType_.clear();
    }
    out_ += line;
    if (fieldIsContentType_) {
      const std::size_t colon = text.find(':');
      // Only the field's first line loses its name; a continuation such as boundary="a:b" is kept
      // whole despite its colon.
      contentType_ +=
          colon != std::string_view::npos && !isBlankOrTab(text[0]) ? text.substr(colon + 1) : text;
      contentType_ += ' ';
    }
  }

  // A field whose comments nest too deep goes; a Content-Type is noted.
  void endField() {
    if (fieldStart_ == std::string::npos) return;
    const std::string_view field = std::string_view(out_).substr(fieldStart_);
    if (!commentsNestWithinBound(field)) {
      // The field is already copied, continuations included, so cutting back to its start removes
      // it whole.
      out_.resize(fieldStart_);
      if (fieldIsContentType_) contentType_.clear();
    }
    if (fieldIsContentType_) partType_ = contentType_;
    fieldStart_ = std::string::npos;
    fieldIsContentType_ = false;
  }

  void endHeader() {
    endField();
    inHeader_ = false;
    const Nesting nesting = nestingOf(partType_);
    // Cleared so that a following part without a Content-Type does not inherit this one.
    partType_.clear();
    if (!nesting.multipart && !nesting.message) return;
    // With 32 frames open, a 33rd is not pushed: its header stays, its body is dropped.
    if (static_cast<int>(frames_.size()) >= maxPartNesting) {
      skipping_ = true;  // up to a boundary of a part around it
      return;
    }
    frames_.push_back(Frame{nesting.multipart ? nesting.boundary : std::string()});
    if (nesting.multipart) ++boundaries_[nesting.boundary];
    if (nesting.message) inHeader_ = true;  // the message's own header comes first
  }

  void bodyLine(std::string_view line, std::string_view text) {
    if (text.starts_with("--")) {
      std::string_view name = text.substr(2);
      while (!name.empty() && isBlankOrTab(name.back())) name.remove_suffix(1);
      // With "abc" open, "--abc--" closes it; if only "abc--" is open, the same line begins a part
      // of that one.
      const bool closing = name.ends_with("--") && isOpen(name.substr(0, name.size() - 2));
      if (closing) name.remove_suffix(2);
      if (closing || isOpen(name)) {
        popTo(name, closing);
        skipping_ = false;
        out_ += line;
        if (!closing) inHeader_ = true;
        return;
      }
    }
    if (!skipping_) out_ += line;
  }

  bool isOpen(std::string_view boundary) const {
    if (boundary.empty()) return false;
    const auto found = boundaries_.find(std::string(boundary));
    // A count that fell to zero stays in the map, so finding the key is not enough.
    return found != boundaries_.end() && found->second > 0;
  }

  // The frames inside the multipart part whose boundary this is end; a
  // closing boundary ends that part too.
  void popTo(std::string_view boundary, bool closing) {
    while (!frames_.empty() && frames_.back().boundary != boundary) pop();
    if (closing && !frames_.empty()) pop();
  }

  void pop() {
    // Frames of enclosed messages have no boundary and were never counted.
    if (!frames_.back().boundary.empty()) --boundaries_[frames_.back().boundary];
    frames_.pop_back();
  }

  std::string_view message_;
  std::string out_;
  std::vector<Frame> frames_;
  std::unordered_map<std::string, int> boundaries_;  // how many open frames have each
  bool inHeader_ = false;
  bool skipping_ = false;
  std::size_t fieldStart_ = std::string::npos;
  bool fieldIsContentType_ = false;
  std::string contentType_;  // of the field being read
  std::string partType_;     // of the header being read
};

}  // namespace

std::string boundedForMimeParse(std::string_view message) {
  return Bounder(message).run();
}

}  // namespace kelvndr
