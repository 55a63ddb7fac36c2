#include "quote/quoted_layout.h"

#include <utility>

#include "base/text.h"
#include "base/utf8_text.h"

namespace kelvndr {

namespace {

// The fixed texts are made in one piece each: they are built on every run,
// and a join a piece would cost more than the rest of a short message. They
// are code page 437 bytes, written as their characters in a UTF-8 file.
Text inFileEncoding(Text cp437, Encoding encoding) {
  return encoding == Encoding::cp437 ? cp437 : inEncoding(cp437, encoding);
}

// 20 blanks, a corner, 38 double lines and the other corner.
Text boxBorder(char leftCorner, char rightCorner, Encoding encoding) {
  Text border(20, ' ');
  border += leftCorner;
  border.append(38, '\xcd');
  border += rightCorner;
  return inFileEncoding(std::move(border), encoding);
}

// Right half block, medium shade, left half block, on both sides.
constexpr std::string_view bannerBytes = "\xde\xb1\xdd Kelvander 1.0 \xde\xb1\xdd";

}  // namespace

Text banner(Encoding encoding) {
  return inFileEncoding(Text(bannerBytes), encoding);
}

Text processedMarker(Encoding encoding) {
  Text marker(29, ' ');
  marker += bannerBytes;
  return inFileEncoding(std::move(marker), encoding);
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
          boxBorder('\xc9', '\xbb', encoding)};
}

Text boxBottom(Encoding encoding) {
  return boxBorder('\xc8', '\xbc', encoding);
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
