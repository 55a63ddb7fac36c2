#include "quote/quoted_layout.h"

#include <array>
#include <initializer_list>
#include <string_view>

#include "base/text.h"
#include "message/banner.h"
#include "message/field_text.h"
#include "text/utf8_text.h"

namespace kelvndr {

namespace {

// The fixed texts are constant bytes, made when the program is compiled:
// joined from pieces on every run they would cost more than the rest of a
// short message. They are code page 437 bytes, put in the file's encoding
// (inEncoding) as they are taken.

// 20 blanks, a corner, 38 double lines and the other corner.
constexpr std::size_t borderLength = 60;
constexpr std::array<char, borderLength> borderBytes(char leftCorner, char rightCorner) {
  std::array<char, borderLength> border{};
  for (std::size_t i = 0; i < 20; ++i) border[i] = ' ';
  border[20] = leftCorner;
  for (std::size_t i = 21; i < borderLength - 1; ++i) border[i] = '\xcd';
  border[borderLength - 1] = rightCorner;
  return border;
}
constexpr std::array<char, borderLength> boxTop = borderBytes('\xc9', '\xbb');
constexpr std::array<char, borderLength> boxEnd = borderBytes('\xc8', '\xbc');

std::string_view bytesOf(const std::array<char, borderLength>& border) {
  return std::string_view(border.data(), border.size());
}

// The pieces joined and centred in the file's encoding, added to `out`: the
// text that joinText and centreIn would make of them, made in place.
void appendCentred(Text& out, std::initializer_list<std::string_view> pieces, Encoding encoding) {
  const std::size_t start = out.size();
  for (const std::string_view piece : pieces) out += piece;
  out.insert(start, centringBlanks(std::string_view(out).substr(start), encoding), ' ');
}

}  // namespace

QuoteFrame::QuoteFrame(const MessageFields& fields) {
  const Encoding encoding = fields.encoding;
  // Room for every line: the fixed ones, at three bytes a character in
  // UTF-8, and the intro lines, which are their fields with less than a
  // line's worth of other text and blanks each.
  const std::size_t bytesPerCharacter = encoding == Encoding::utf8 ? 3 : 1;
  text_.reserve(bytesPerCharacter * (markerBytes.size() + 2 * borderLength) + 3 * lineWidth +
                fields.date.size() + fields.subject.size() + fields.author.size());
  std::size_t next = 0;
  const auto lineEnded = [&] { starts_[++next] = text_.size(); };
  appendInEncoding(text_, markerBytes, encoding);
  lineEnded();
  appendCentred(text_, {dateIntro, fields.date}, encoding);
  lineEnded();
  appendCentred(text_, {subjectIntro, fields.subject, subjectClose}, encoding);
  lineEnded();
  appendCentred(text_, {fields.author, authorClose}, encoding);
  lineEnded();
  lineEnded();  // the empty line
  appendInEncoding(text_, bytesOf(boxTop), encoding);
  lineEnded();
  appendInEncoding(text_, bytesOf(boxEnd), encoding);
  lineEnded();
}

}  // namespace kelvndr
