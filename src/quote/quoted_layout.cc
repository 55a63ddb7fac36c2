#include "quote/quoted_layout.h"

#include <array>
#include <string_view>

#include "base/text.h"
#include "base/utf8_text.h"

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

Text boxBorder(const std::array<char, borderLength>& border, Encoding encoding) {
  return inEncoding(std::string_view(border.data(), border.size()), encoding);
}

// 29 blanks, then the banner: right half block, medium shade, left half
// block, on both sides.
constexpr std::string_view markerBytes =
    "                             \xde\xb1\xdd Kelvander 1.0 \xde\xb1\xdd";
constexpr std::size_t markerBlanks = 29;

}  // namespace

Text banner(Encoding encoding) {
  return inEncoding(markerBytes.substr(markerBlanks), encoding);
}

Text processedMarker(Encoding encoding) {
  return inEncoding(markerBytes, encoding);
}

std::vector<int> copySteps(const LineStore& store) {
  std::vector<int> steps;
  forEachCopyStep(store, [&](int slot) { steps.push_back(slot); });
  return steps;
}

std::vector<Text> headLines(const MessageFields& fields) {
  const Encoding encoding = fields.encoding;
  const Text dateIntro = joinText("In A Message Written On ", fields.date);
  const Text subjectIntro = joinText(joinText("Regarding (", fields.subject), ")");
  const Text authorIntro = joinText(fields.author, " Wrote :");
  return {processedMarker(encoding),
          centreIn(dateIntro, encoding),
          centreIn(subjectIntro, encoding),
          centreIn(authorIntro, encoding),
          Text(),
          boxBorder(boxTop, encoding)};
}

Text boxBottom(Encoding encoding) {
  return boxBorder(boxEnd, encoding);
}

std::vector<Text> quotedLines(const LineStore& store, const MessageFields& fields) {
  std::vector<Text> lines = headLines(fields);
  forEachCopyStep(store, [&](int slot) {
    if (slot != 0) lines.emplace_back(store.at(slot));
  });
  lines.push_back(boxBottom(fields.encoding));
  return lines;
}

}  // namespace kelvndr
