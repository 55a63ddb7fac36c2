#include "quote/quoted_layout.h"

#include "base/text.h"

namespace kelvndr {

namespace {

// The fixed texts are made in one piece each: they are built on every run,
// and a join a piece would cost more than the rest of a short message.

// 20 blanks, a corner, 38 double lines and the other corner.
Text boxBorder(char leftCorner, char rightCorner) {
  Text border(20, ' ');
  border += leftCorner;
  border.append(38, '\xcd');
  border += rightCorner;
  return border;
}

// Right half block, medium shade, left half block, on both sides.
constexpr std::string_view bannerBytes = "\xde\xb1\xdd Kelvander 1.0 \xde\xb1\xdd";

}  // namespace

Text banner() {
  return Text(bannerBytes);
}

Text processedMarker() {
  Text marker(29, ' ');
  marker += bannerBytes;
  return marker;
}

std::vector<int> copySteps(const LineStore& store) {
  std::vector<int> steps;
  forEachCopyStep(store, [&](int slot) { steps.push_back(slot); });
  return steps;
}

std::vector<Text> headLines(const MessageFields& fields) {
  const Text dateIntro = joinText("In A Message Written On ", fields.date);
  const Text subjectIntro = joinText(joinText("Regarding (", fields.subject), ")");
  const Text authorIntro = joinText(fields.author, " Wrote :");
  return {processedMarker(),
          centre(dateIntro),
          centre(subjectIntro),
          centre(authorIntro),
          Text(),
          boxBorder('\xc9', '\xbb')};
}

Text boxBottom() {
  return boxBorder('\xc8', '\xbc');
}

std::vector<Text> quotedLines(const LineStore& store, const MessageFields& fields) {
  std::vector<Text> lines = headLines(fields);
  forEachCopyStep(store, [&](int slot) {
    if (slot != 0) lines.emplace_back(store.at(slot));
  });
  lines.push_back(boxBottom());
  return lines;
}

}  // namespace kelvndr
