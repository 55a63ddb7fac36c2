#include "readers/email/mime_bound.h"

#include <libetpan/libetpan.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "readers/email/header_values.h"
#include "readers/email/mime_types.h"

namespace kelvndr {
namespace {

struct ContentFree {
  void operator()(mailmime_content* c) const { mailmime_content_free(c); }
};
struct DispositionFree {
  void operator()(mailmime_disposition* d) const { mailmime_disposition_free(d); }
};

// What a part's fields make of it, as libetpan reads them.
struct PartKind {
  bool multipart = false;
  bool message = false;
  std::string boundary;
  bool plainText = false;  // surely a text/plain part that is no attachment
};

PartKind kindOf(const std::string& contentType, bool hasContentType, const std::string& disposition,
                bool hasDisposition) {
  PartKind kind;
  std::unique_ptr<mailmime_content, ContentFree> content;
  if (hasContentType) {
    if (!commentsNestWithinBound(contentType)) return kind;
    std::size_t index = 0;
    mailmime_content* parsed = nullptr;
    if (mailmime_content_parse(contentType.data(), contentType.size(), &index, &parsed) !=
        MAILIMF_NO_ERROR)
      return kind;
    content.reset(parsed);
    const mailmime_type* type = parsed->ct_type;
    if (type->tp_type == MAILMIME_TYPE_COMPOSITE_TYPE) {
      const int composite = type->tp_data.tp_composite_type->ct_type;
      if (composite == MAILMIME_COMPOSITE_TYPE_MULTIPART) {
        if (char* boundary = mailmime_extract_boundary(parsed)) {
          kind.multipart = true;
          kind.boundary = boundary;
          std::free(boundary);
        }
        return kind;
      }
      if (composite == MAILMIME_COMPOSITE_TYPE_MESSAGE && parsed->ct_subtype &&
          equalsNoCase(parsed->ct_subtype, "rfc822")) {
        kind.message = true;
        return kind;
      }
    }
  }
  if (!isPlainTextType(content.get())) return kind;
  if (hasDisposition) {
    if (!commentsNestWithinBound(disposition)) return kind;
    std::size_t index = 0;
    mailmime_disposition* parsed = nullptr;
    if (mailmime_disposition_parse(disposition.data(), disposition.size(), &index, &parsed) !=
        MAILIMF_NO_ERROR)
      return kind;
    const std::unique_ptr<mailmime_disposition, DispositionFree> owned(parsed);
    if (isAttachmentDisposition(parsed)) return kind;
  }
  kind.plainText = true;
  return kind;
}

// The field a header line begins, when it is one whose value is read here.
enum class Field { other, contentType, disposition, otherMime };

Field fieldOf(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return Field::other;
  std::string_view name = line.substr(0, colon);
  while (!name.empty() && isBlankOrTab(name.back())) name.remove_suffix(1);
  if (equalsNoCase(name, "content-type")) return Field::contentType;
  if (equalsNoCase(name, "content-disposition")) return Field::disposition;
  constexpr std::string_view content = "content-";
  if ((name.size() > content.size() && equalsNoCase(name.substr(0, content.size()), content)) ||
      equalsNoCase(name, "mime-version"))
    return Field::otherMime;
  return Field::other;
}

// The walk over the message's lines, noting what libetpan is not given.
class Bounder {
 public:
  Bounder(std::string_view message, bool endAfterPlainText)
      : message_(message), endAfterPlainText_(endAfterPlainText) {}

  MimeInput run() {
    MimeInput input;
    input.length = message_.size();
    topHeader_ = true;
    inHeader_ = true;
    for (std::size_t at = 0; at < message_.size();) {
      const std::size_t lf = message_.find('\n', at);
      const std::size_t next = lf == std::string_view::npos ? message_.size() : lf + 1;
      std::string_view text = message_.substr(at, next - at);
      if (text.ends_with('\n')) text.remove_suffix(1);
      if (text.ends_with('\r')) text.remove_suffix(1);
      const bool partEnds = inHeader_ ? headerLine(at, next, text) : bodyLine(at, next, text);
      // The bytes end before the boundary line: libetpan takes a last
      // boundary with nothing after it for a part it cannot read, and the
      // whole multipart with it.
      if (partEnds && plainTextOpen_) {
        input.length = at;
        input.ended = true;
        break;
      }
      at = next;
    }
    if (inHeader_) endField();
    input.start = std::min(skipped_, input.length);
    if (dropped_.empty()) return input;
    std::string kept;
    kept.reserve(input.length - input.start);
    std::size_t from = input.start;
    for (const auto& [begin, end] : dropped_) {
      kept += message_.substr(from, begin - from);
      from = end;
    }
    kept += message_.substr(from, input.length - from);
    input.kept = std::move(kept);
    return input;
  }

 private:
  // The line as one of a header block; true when it ends a part (never).
  bool headerLine(std::size_t at, std::size_t next, std::string_view text) {
    if (text.empty()) {
      endHeader();
      return false;
    }
    if (!isBlankOrTab(text[0])) {
      endField();
      fieldStart_ = at;
      field_ = fieldOf(text);
      if (field_ == Field::contentType || field_ == Field::disposition)
        text.remove_prefix(text.find(':') + 1);
    }
    fieldEnd_ = next;
    if (field_ == Field::contentType) (contentType_ += text) += ' ';
    if (field_ == Field::disposition) (disposition_ += text) += ' ';
    return false;
  }

  // A field whose comments nest too deep goes.
  void endField() {
    if (fieldStart_ == std::string::npos) return;
    const std::string_view field = message_.substr(fieldStart_, fieldEnd_ - fieldStart_);
    if (topHeader_ && field_ == Field::other && skipped_ == fieldStart_) {
      skipped_ = fieldEnd_;
    } else if (!commentsNestWithinBound(field)) {
      drop(fieldStart_, fieldEnd_);
    } else if (field_ == Field::contentType) {
      hasContentType_ = true;
    } else if (field_ == Field::disposition) {
      hasDisposition_ = true;
    }
    if (!hasContentType_) contentType_.clear();
    if (!hasDisposition_) disposition_.clear();
    fieldStart_ = std::string::npos;
    field_ = Field::other;
  }

  void endHeader() {
    endField();
    inHeader_ = false;
    topHeader_ = false;
    const PartKind kind = kindOf(contentType_, hasContentType_, disposition_, hasDisposition_);
    contentType_.clear();
    disposition_.clear();
    hasContentType_ = hasDisposition_ = false;
    if (kind.plainText && !frames_.empty() && messagesOpen_ == 0) plainTextOpen_ = true;
    if (!kind.multipart && !kind.message) return;
    if (static_cast<int>(frames_.size()) >= maxPartNesting) {
      skipping_ = true;  // up to a boundary of a part around it
      return;
    }
    frames_.push_back(Frame{kind.multipart ? kind.boundary : std::string()});
    if (kind.multipart) ++boundaries_[kind.boundary];
    if (kind.message) {
      ++messagesOpen_;
      inHeader_ = true;  // the message's own header comes first
    }
  }

  // The line as one of a body; true when it is a boundary that ends a part.
  bool bodyLine(std::size_t at, std::size_t next, std::string_view text) {
    if (text.starts_with("--")) {
      std::string_view name = text.substr(2);
      while (!name.empty() && isBlankOrTab(name.back())) name.remove_suffix(1);
      const bool closing = name.ends_with("--") && isOpen(name.substr(0, name.size() - 2));
      if (closing) name.remove_suffix(2);
      if (closing || isOpen(name)) {
        popTo(name, closing);
        skipping_ = false;
        if (!closing) inHeader_ = true;
        return endAfterPlainText_;
      }
    }
    if (skipping_) drop(at, next);
    return false;
  }

  // Bytes [begin, end) are left out; runs that meet are one.
  void drop(std::size_t begin, std::size_t end) {
    if (!dropped_.empty() && dropped_.back().second == begin) {
      dropped_.back().second = end;
    } else {
      dropped_.emplace_back(begin, end);
    }
  }

  bool isOpen(std::string_view boundary) const {
    if (boundary.empty()) return false;
    const auto found = boundaries_.find(std::string(boundary));
    return found != boundaries_.end() && found->second > 0;
  }

  // The frames inside the multipart part whose boundary this is end; a
  // closing boundary ends that part too.
  void popTo(std::string_view boundary, bool closing) {
    while (!frames_.empty() && frames_.back().boundary != boundary) pop();
    if (closing && !frames_.empty()) pop();
  }

  void pop() {
    if (frames_.back().boundary.empty()) {
      --messagesOpen_;
    } else {
      --boundaries_[frames_.back().boundary];
    }
    frames_.pop_back();
  }

  struct Frame {
    std::string boundary;  // empty: the message of a message/rfc822 part
  };

  std::string_view message_;
  bool endAfterPlainText_;
  std::vector<std::pair<std::size_t, std::size_t>> dropped_;
  std::vector<Frame> frames_;
  std::unordered_map<std::string, int> boundaries_;  // how many open frames have each
  int messagesOpen_ = 0;
  bool inHeader_ = false;
  bool topHeader_ = false;   // the header block at the top is being read
  std::size_t skipped_ = 0;  // its fields before the first MIME field end here
  bool skipping_ = false;
  bool plainTextOpen_ = false;  // the part being read is the plain text
  std::size_t fieldStart_ = std::string::npos;
  std::size_t fieldEnd_ = 0;
  Field field_ = Field::other;
  std::string contentType_;  // of the header being read
  std::string disposition_;
  bool hasContentType_ = false;
  bool hasDisposition_ = false;
};

}  // namespace

MimeInput boundedForMimeParse(std::string_view message, bool endAfterPlainText) {
  return Bounder(message, endAfterPlainText).run();
}

}  // namespace kelvndr
