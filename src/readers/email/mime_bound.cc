/*
 * Cuts a message into its MIME leaf parts in one pass over its lines and hands them to a visitor.
 * walkParts runs a PartWalk, which tests each line first as a delimiter and then, while a header
 * is open, as a header line. The end of a header either pushes a frame for a multipart or
 * forwarded message, or opens a leaf. The next delimiter of an open multipart, or the end of the
 * message, closes that leaf and calls the visitor. libetpan parses single field values only;
 * bodies are views into the message, which must outlive them.
 */
#include "readers/email/mime_bound.h"

#include <libetpan/libetpan.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "readers/email/mime_types.h"
#include "readers/header_values.h"

namespace kelvndr {
namespace {

// libetpan has a separate free function for each type, so the deleter is a function pointer and
// must be given even for an empty Owned.
template <typename T>
using Owned = std::unique_ptr<T, void (*)(T*)>;

// The value up to its maxFieldParameters + 1st ';' outside quoted strings
// and comments.
std::string_view withBoundedParameters(std::string_view value) {
  int semicolons = 0;
  int depth = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    // The escaped character is skipped, so that \" does not end a quoted string and \( opens no
    // comment.
    if (c == '\\') {
      ++i;
    } else if (quoted) {
      quoted = c != '"';
    } else if (c == '"' && depth == 0) {
      quoted = true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && depth > 0) {
      --depth;
    } else if (c == ';' && depth == 0 && ++semicolons > maxFieldParameters) {
      return value.substr(0, i);
    }
  }
  return value;
}

// libetpan's parse of a field value, when it reads one.
template <typename T>
Owned<T> parsedBy(int (*parse)(const char*, size_t, size_t*, T**), void (*release)(T*),
                  const std::string& value) {
  Owned<T> out(nullptr, release);
  if (value.empty() || !commentsNestWithinBound(value)) return out;
  std::size_t index = 0;
  T* parsed = nullptr;
  // Ownership passes to `out` only on success. `index` is not looked at afterwards, so text left
  // over behind the parsed value does not make it fail.
  if (parse(value.data(), value.size(), &index, &parsed) == MAILIMF_NO_ERROR) out.reset(parsed);
  return out;
}

// The -1 for any other character lets extendedValue leave a '%' without two hex digits as written.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// An RFC 2231 extended value: %XX undone, after the charset'language'
// prefix when `first`.
std::string extendedValue(std::string_view value, bool first) {
  // Only a prefix with both quotes is dropped: us-ascii'en'ab%2Dc gives "ab-c" (2 * 16 + 13 = 45,
  // '-'), while a value with one quote is kept whole.
  if (first) {
    const std::size_t charsetEnd = value.find('\'');
    const std::size_t languageEnd =
        charsetEnd == std::string_view::npos ? charsetEnd : value.find('\'', charsetEnd + 1);
    if (languageEnd != std::string_view::npos) value.remove_prefix(languageEnd + 1);
  }
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '%' && i + 2 < value.size() && hexValue(value[i + 1]) >= 0 &&
        hexValue(value[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(value[i + 1]) * 16 + hexValue(value[i + 2]));
      i += 2;
    } else {
      out += value[i];
    }
  }
  return out;
}

// libetpan's mailmime_extract_boundary looks for a parameter named
// "boundary" alone: one written as RFC 2231 has it ("boundary*=" or in
// sections "boundary*0=", "boundary*1*=") is put together here.
std::optional<std::string> boundaryOf(mailmime_content* content) {
  // The plain parameter wins over the RFC 2231 forms. The string is the caller's to free, hence
  // the copy and the free.
  if (char* boundary = mailmime_extract_boundary(content)) {
    std::string out(boundary);
    std::free(boundary);
    return out;
  }
  if (content->ct_parameters == nullptr) return std::nullopt;
  std::array<std::optional<std::string>, maxFieldParameters + 1> sections;
  for (clistiter* i = clist_begin(content->ct_parameters); i; i = clist_next(i)) {
    const auto* parameter = static_cast<const mailmime_parameter*>(clist_content(i));
    std::string_view name(parameter->pa_name);
    if (!startsWithNoCase(name, "boundary*")) continue;
    name.remove_prefix(9);
    // What follows "boundary*" is empty for the unsectioned form, or a section number with a '*'
    // behind it when that section is percent-encoded: "1*" is section 1, extended.
    const bool extended = name.empty() || name.ends_with('*');
    if (name.ends_with('*')) name.remove_suffix(1);
    std::size_t section = 0;
    if (!name.empty()) {
      // At most two digits and no leading zero: "01" is passed over, and the number stays small
      // enough for atoi. A section such as 40 is then dropped as beyond the array.
      if (name.size() > 2 || name.find_first_not_of("0123456789") != std::string_view::npos ||
          (name.size() > 1 && name[0] == '0'))
        continue;
      section = static_cast<std::size_t>(std::atoi(std::string(name).c_str()));
      if (section >= sections.size()) continue;
    }
    if (sections[section]) continue;  // the first counts
    sections[section] = extended ? extendedValue(parameter->pa_value, section == 0)
                                 : std::string(parameter->pa_value);
  }
  if (!sections[0]) return std::nullopt;
  std::string out;
  // Sections are joined by number, not by their order in the field, and the first gap ends the
  // value: 0, 1 and 3 give 0 and 1 only.
  for (const std::optional<std::string>& section : sections) {
    if (!section) break;
    out += *section;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

// The fields of a part's header that are read: the first of each name.
enum class Field { contentType, encoding, disposition, count, other = count };

// Field::other lies one past the end of values_ and seen_, so it must be ruled out before it is
// used as an index.
constexpr std::size_t index(Field f) {
  return static_cast<std::size_t>(f);
}

Field fieldOf(std::string_view name) {
  if (equalsNoCase(name, "content-type")) return Field::contentType;
  if (equalsNoCase(name, "content-transfer-encoding")) return Field::encoding;
  if (equalsNoCase(name, "content-disposition")) return Field::disposition;
  return Field::other;
}

// The state of the walk between lines. inHeader_ and leafOpen_ are never both true; when neither
// is, as in a preamble or a part nested too deep, lines are passed over until a delimiter is
// found.
class PartWalk {
 public:
  PartWalk(std::string_view message, const std::function<bool(const LeafPart&)>& visit)
      : message_(message), visit_(visit) {}

  void run() {
    for (std::size_t at = 0; at < message_.size();) {
      const std::size_t lf = message_.find('\n', at);
      const std::size_t next = lf == std::string_view::npos ? message_.size() : lf + 1;
      std::string_view text = message_.substr(at, next - at);
      if (text.ends_with('\n')) text.remove_suffix(1);
      if (text.ends_with('\r')) text.remove_suffix(1);
      // The delimiter test comes before the header test, so that a part cut off inside its header
      // still ends there.
      if (delimiterLine(at, text)) {
        if (stopped_) return;
      } else if (inHeader_) {
        headerLine(at, next, text);
      }
      at = next;
    }
    // The header must end first, since that may open the leaf closed on the next line. An empty
    // message thus yields one leaf with an empty body.
    if (inHeader_) endHeader(message_.size());
    if (leafOpen_) endLeaf(message_.size());
  }

 private:
  // True when the line is a delimiter of an open multipart: the part being
  // read ends, and the frames inside that multipart with it.
  bool delimiterLine(std::size_t at, std::string_view text) {
    if (!text.starts_with("--") || boundaries_.empty()) return false;
    std::string_view name = text.substr(2);
    while (!name.empty() && isBlankOrTab(name.back())) name.remove_suffix(1);
    // The closing form is tried first: "abc--" closes "abc" if that is open, and otherwise may
    // still be the opening delimiter of a boundary spelled "abc--".
    const bool closing = name.ends_with("--") && isOpen(name.substr(0, name.size() - 2));
    if (closing) name.remove_suffix(2);
    if (!closing && !isOpen(name)) return false;
    if (inHeader_) endHeader(at);  // a part of header fields only
    if (leafOpen_) {
      // The line end before the delimiter belongs to it.
      std::size_t end = at;
      // Stepping back stops at bodyStart_, so an empty body does not reach into its header. "hi",
      // CR, LF before a delimiter gives "hi".
      if (end > bodyStart_ && message_[end - 1] == '\n') --end;
      if (end > bodyStart_ && message_[end - 1] == '\r') --end;
      endLeaf(end);
      if (stopped_) return true;
    }
    while (frames_.back().boundary != name) pop();
    if (closing) {
      pop();  // its epilogue is no part
    } else {
      inHeader_ = true;
    }
    return true;
  }

  void headerLine(std::size_t at, std::size_t next, std::string_view text) {
    if (text.empty()) {
      endHeader(next);
      return;
    }
    if (isBlankOrTab(text[0])) {
      // Folded lines are joined with a blank; those of a field that is not kept are dropped.
      if (open_ != Field::other) (values_[index(open_)] += ' ') += text;
      return;
    }
    const std::size_t colon = text.find(':');
    std::string_view name = text.substr(0, colon == std::string_view::npos ? 0 : colon);
    while (!name.empty() && isBlankOrTab(name.back())) name.remove_suffix(1);
    if (name.empty() || name.find_first_of(" \t") != std::string_view::npos) {
      endHeader(at);  // no field: the body begins here
      return;
    }
    open_ = fieldOf(name);
    // A repeated field becomes `other`, so that its continuation lines are not added to the first
    // one's value.
    if (open_ != Field::other && seen_[index(open_)]) open_ = Field::other;
    if (open_ == Field::other) return;
    seen_[index(open_)] = true;
    values_[index(open_)] = text.substr(colon + 1);
  }

  // The header ends; the part's body begins at `bodyStart`.
  void endHeader(std::size_t bodyStart) {
    inHeader_ = false;
    open_ = Field::other;
    const std::string contentType(withBoundedParameters(values_[index(Field::contentType)]));
    Owned<mailmime_content> content =
        parsedBy(mailmime_content_parse, mailmime_content_free, contentType);
    // A part without a readable Content-Type takes its default from the innermost frame only: a
    // message in a digest, otherwise a leaf.
    const bool inDigest = !frames_.empty() && frames_.back().digest;
    bool message = content == nullptr && inDigest;
    std::optional<std::string> boundary;
    if (content && content->ct_type->tp_type == MAILMIME_TYPE_COMPOSITE_TYPE) {
      const int composite = content->ct_type->tp_data.tp_composite_type->ct_type;
      if (composite == MAILMIME_COMPOSITE_TYPE_MULTIPART) boundary = boundaryOf(content.get());
      message = composite == MAILMIME_COMPOSITE_TYPE_MESSAGE && content->ct_subtype != nullptr &&
                equalsNoCase(content->ct_subtype, "rfc822");
    }
    if ((boundary || message) && frames_.size() >= static_cast<std::size_t>(maxPartNesting)) {
      clearFields();
      return;  // not read: no part of it is a leaf, nor are its delimiters known
    }
    if (boundary) {
      const bool digest = content->ct_subtype && equalsNoCase(content->ct_subtype, "digest");
      frames_.push_back(Frame{*boundary, digest});
      ++boundaries_[*boundary];
      clearFields();
      return;  // the preamble comes first: no part
    }
    if (message) {
      frames_.push_back(Frame{});
      ++messagesOpen_;
      clearFields();
      inHeader_ = true;  // the message's own header
      return;
    }
    leafOpen_ = true;
    bodyStart_ = bodyStart;
    leafContent_ = std::move(content);
    leaf_ = LeafPart{};
    leaf_.content = leafContent_.get();
    leaf_.forwardDepth = messagesOpen_;
    // libetpan's parse of the mechanism alone takes no blank before it.
    std::string& mechanism = values_[index(Field::encoding)];
    // The stored value still has the blank after the colon. For a value of only blanks the search
    // gives npos, which erases it all and leads to the 7bit default.
    mechanism.erase(0, mechanism.find_first_not_of(" \t"));
    const auto encoding = parsedBy(mailmime_encoding_parse, mailmime_mechanism_free, mechanism);
    leaf_.encoding = encoding ? encoding->enc_type : MAILMIME_MECHANISM_7BIT;
    const auto disposition =
        parsedBy(mailmime_disposition_parse, mailmime_disposition_free,
                 std::string(withBoundedParameters(values_[index(Field::disposition)])));
    leaf_.attachment = isAttachmentDisposition(disposition.get());
    clearFields();
  }

  void endLeaf(std::size_t end) {
    leafOpen_ = false;
    leaf_.body = message_.substr(bodyStart_, end - bodyStart_);
    // leaf_.content points into leafContent_, which is released right after the call, so the
    // visitor must copy what it wants to keep of it.
    stopped_ = visit_(leaf_);
    leafContent_.reset();
  }

  void clearFields() {
    for (std::size_t i = 0; i < values_.size(); ++i) {
      // The swap gives the memory back, so a very long field does not stay held through the rest
      // of the walk.
      std::string().swap(values_[i]);
      seen_[i] = false;
    }
  }

  bool isOpen(std::string_view boundary) const {
    // The signature line "-- " has an empty name once its blank is cut, and so stays text.
    if (boundary.empty()) return false;
    const auto found = boundaries_.find(std::string(boundary));
    return found != boundaries_.end() && found->second > 0;
  }

  void pop() {
    const Frame& frame = frames_.back();
    if (frame.boundary.empty()) {
      --messagesOpen_;
    } else if (--boundaries_[frame.boundary] == 0) {
      // Nested multiparts may share a boundary, so it is forgotten only with its last frame.
      // `frame` refers into frames_, so pop_back must come last.
      boundaries_.erase(frame.boundary);
    }
    frames_.pop_back();
  }

  struct Frame {
    std::string boundary;  // empty: the message of a message/rfc822 part
    bool digest = false;
  };

  std::string_view message_;
  const std::function<bool(const LeafPart&)>& visit_;
  std::vector<Frame> frames_;
  std::unordered_map<std::string, int> boundaries_;  // how many open frames have each
  int messagesOpen_ = 0;
  bool inHeader_ = true;
  Field open_ = Field::other;  // the field whose continuation lines are read
  std::array<std::string, index(Field::count)> values_;
  std::array<bool, index(Field::count)> seen_{};
  bool leafOpen_ = false;
  std::size_t bodyStart_ = 0;
  Owned<mailmime_content> leafContent_{nullptr, mailmime_content_free};
  LeafPart leaf_;
  bool stopped_ = false;
};

}  // namespace

void walkParts(std::string_view message, const std::function<bool(const LeafPart&)>& visit) {
  PartWalk(message, visit).run();
}

}  // namespace kelvndr
