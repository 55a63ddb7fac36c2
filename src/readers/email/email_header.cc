#include "readers/email/email_header.h"

#include "readers/header_values.h"

namespace kelvndr {
namespace {

constexpr std::string_view mboxSeparator = "From ";

// One line of the bytes: [begin, end) without its line end; the next line
// starts at `next`. Without a LF, the line runs to the end of the bytes.
struct Line {
  std::string_view text;
  std::size_t next;
  bool ended;  // by a LF
};

Line lineAt(std::string_view bytes, std::size_t at) {
  const std::size_t lf = bytes.find('\n', at);
  if (lf == std::string_view::npos) return {bytes.substr(at), bytes.size(), false};
  std::size_t end = lf;
  if (end > at && bytes[end - 1] == '\r') --end;
  return {bytes.substr(at, end - at), lf + 1, true};
}

// The length of the field's name when `line` is a field line; nothing when
// it is not one.
std::optional<std::size_t> fieldNameLength(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size()) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c < 33 || c > 126 || c == ':') break;
    ++i;
  }
  if (i == 0) return std::nullopt;
  std::size_t colon = i;
  while (colon < line.size() && isBlankOrTab(line[colon])) ++colon;
  if (colon == line.size() || line[colon] != ':') return std::nullopt;
  return i;
}

}  // namespace

std::optional<EmailHeader> findEmailHeader(std::string_view fileBytes) {
  std::string_view bytes = fileBytes;
  bytes = withoutUtf8ByteOrderMark(bytes);

  EmailHeader header;
  {
    const Line first = lineAt(bytes, 0);
    if (first.text.starts_with(mboxSeparator) && !fieldNameLength(first.text)) {
      header.afterMboxSeparator = true;
      header.separatorLine = first.text;
      bytes.remove_prefix(first.next);
    }
  }
  header.message = bytes;

  // The field being read: its value runs on over continuation lines.
  std::optional<std::string_view>* open = nullptr;
  std::size_t valueStart = 0;
  for (std::size_t at = 0;;) {
    if (at >= bytes.size()) return std::nullopt;  // the file ends inside the block
    const Line line = lineAt(bytes, at);
    if (line.text.empty()) {
      if (!line.ended) return std::nullopt;
      if (open) *open = bytes.substr(valueStart, at - valueStart);
      header.bodyStart = line.next;
      break;
    }
    if (isBlankOrTab(line.text[0])) {
      if (at == 0) return std::nullopt;
    } else {
      const std::optional<std::size_t> nameLength = fieldNameLength(line.text);
      if (!nameLength) return std::nullopt;
      if (open) *open = bytes.substr(valueStart, at - valueStart);
      open = nullptr;
      const std::string_view name = line.text.substr(0, *nameLength);
      if (equalsNoCase(name, "content-length")) header.hasContentLength = true;
      std::optional<std::string_view>* field = equalsNoCase(name, "from")      ? &header.from
                                               : equalsNoCase(name, "date")    ? &header.date
                                               : equalsNoCase(name, "subject") ? &header.subject
                                                                               : nullptr;
      if (field && !field->has_value()) {
        open = field;
        valueStart = at + line.text.find(':') + 1;
      }
    }
    at = line.next;
  }
  // A value read up to its line end: the last line's CR LF or LF goes.
  for (std::optional<std::string_view>* field : {&header.from, &header.date, &header.subject}) {
    if (!field->has_value()) continue;
    std::string_view value = **field;
    if (value.ends_with('\n')) value.remove_suffix(1);
    if (value.ends_with('\r')) value.remove_suffix(1);
    *field = value;
  }
  if (!header.from || header.from->find('@') == std::string_view::npos) return std::nullopt;
  if (!header.date && !header.subject) return std::nullopt;
  return header;
}

void LfLines::Iterator::find() {
  if (at_ >= bytes_.size()) {
    at_ = bytes_.size();
    return;
  }
  const Line line = lineAt(bytes_, at_);
  line_ = line.text;
  next_ = line.next;
}

}  // namespace kelvndr
