#include "quote/quoted_layout.h"

#include "base/text.h"
#include "base/utf8_text.h"

namespace kelvndr {

namespace {

constexpr int firstMessageLine = 8;

// 20 blanks, a corner, 38 double lines and the other corner.
Text boxBorder(int leftCorner, int rightCorner, Encoding encoding) {
  Text border = joinText(blanks(20), charText(leftCorner));
  return inEncoding(joinText(joinText(border, repeatChar(38, 205)), charText(rightCorner)),
                    encoding);
}

}  // namespace

Text banner(Encoding encoding) {
  // Right half block, medium shade, left half block, on both sides.
  const Text blocks = joinText(joinText(charText(222), charText(177)), charText(221));
  return inEncoding(joinText(joinText(blocks, " Kelvander 1.0 "), blocks), encoding);
}

Text processedMarker(Encoding encoding) {
  return joinText(blanks(29), banner(encoding));
}

void forEachCopyStep(const LineStore& store, const std::function<void(int)>& step) {
  const int lineCount = store.count();
  int index = firstMessageLine;
  // A step that meets an empty line drops it and writes the line after it.
  auto copyStep = [&] {
    if (store.at(index).empty()) ++index;
    step(index);
    ++index;
  };
  const int firstPass = half(lineCount - firstMessageLine);
  for (int counter = 1; counter <= firstPass; ++counter) copyStep();
  for (int counter = firstPass + 1; counter <= lineCount; ++counter) {
    if (index == lineCount) {
      step(0);
      break;
    }
    copyStep();
  }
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
          boxBorder(201, 187, encoding)};
}

Text boxBottom(Encoding encoding) {
  return boxBorder(200, 188, encoding);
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
