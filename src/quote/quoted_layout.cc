#include "quote/quoted_layout.h"

#include "services/console.h"
#include "services/line_files.h"
#include "services/line_store.h"
#include "services/text.h"

namespace kelvndr {

namespace {

constexpr int rewrittenFile = 2;
constexpr int firstMessageLine = 8;

// 20 blanks, a corner, 38 double lines and the other corner.
Text boxBorder(int leftCorner, int rightCorner) {
  Text border = joinText(blanks(20), charText(leftCorner));
  return joinText(joinText(border, repeatChar(38, 205)), charText(rightCorner));
}

}  // namespace

std::vector<int> copySteps(int lineCount) {
  std::vector<int> steps;
  steps.reserve(static_cast<std::size_t>(lineCount > 0 ? lineCount : 0) + 8);
  int index = firstMessageLine;
  // A step that meets an empty line drops it and writes the line after it.
  auto copyStep = [&] {
    if (lineAt(index).empty()) ++index;
    steps.push_back(index);
    ++index;
  };
  const int firstPass = half(lineCount - firstMessageLine);
  for (int step = 1; step <= firstPass; ++step) copyStep();
  for (int counter = firstPass + 1; counter <= lineCount; ++counter) {
    if (index == lineCount) {
      steps.push_back(0);
      break;
    }
    copyStep();
  }
  return steps;
}

void writeQuotedMessage(const Text& fileName, int lineCount, const MessageFields& fields) {
  openForWriting(fileName, rewrittenFile);

  const Text boxTop = boxBorder(201, 187);
  const Text boxBottom = boxBorder(200, 188);
  const Text dateIntro = joinText("In A Message Written On ", fields.date);
  const Text subjectIntro = joinText(joinText("Regarding (", fields.subject), ")");
  const Text authorIntro = joinText(fields.author, " Wrote :");

  printLine(Text());
  printText("Writing New Headers ");
  writeLine(rewrittenFile, processedMarker());
  printText(".");
  for (const Text* intro : {&dateIntro, &subjectIntro, &authorIntro}) {
    writeLine(rewrittenFile, centre(*intro));
    printText(".");
  }
  writeLine(rewrittenFile, Text());

  printLine(Text());
  printText("Writing Quote Box ");
  writeLine(rewrittenFile, boxTop);

  printLine(Text());
  printText("Writing Message Information ");
  for (const int slot : copySteps(lineCount)) {
    printText(".");
    if (slot != 0) writeLine(rewrittenFile, lineAt(slot));
  }
  writeLine(rewrittenFile, boxBottom);
  closeFile(rewrittenFile);

  setTextColours(7, 0);
  printLine(Text());
}

}  // namespace kelvndr
