#include "quote/quoted_layout.h"

#include <functional>

#include "base/text.h"
#include "console/console.h"
#include "files/line_files.h"

namespace kelvndr {

namespace {

constexpr int rewrittenFile = 2;
constexpr int firstMessageLine = 8;
constexpr std::size_t introLines = 3;

// 20 blanks, a corner, 38 double lines and the other corner.
Text boxBorder(int leftCorner, int rightCorner) {
  Text border = joinText(blanks(20), charText(leftCorner));
  return joinText(joinText(border, repeatChar(38, 205)), charText(rightCorner));
}

// Each step of the copy of the message lines, handed to `step` as it is
// taken (see copySteps).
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

// The lines before the box's message lines: the banner line, the three
// centred intro lines, an empty line and the box top.
std::vector<Text> headLines(const MessageFields& fields) {
  const Text dateIntro = joinText("In A Message Written On ", fields.date);
  const Text subjectIntro = joinText(joinText("Regarding (", fields.subject), ")");
  const Text authorIntro = joinText(fields.author, " Wrote :");
  return {processedMarker(),  centre(dateIntro), centre(subjectIntro), centre(authorIntro), Text(),
          boxBorder(201, 187)};
}

// The line after the message lines.
Text boxBottom() {
  return boxBorder(200, 188);
}

}  // namespace

std::vector<int> copySteps(const LineStore& store) {
  std::vector<int> steps;
  forEachCopyStep(store, [&](int slot) { steps.push_back(slot); });
  return steps;
}

std::vector<Text> quotedLines(const LineStore& store, const MessageFields& fields) {
  std::vector<Text> lines = headLines(fields);
  forEachCopyStep(store, [&](int slot) {
    if (slot != 0) lines.emplace_back(store.at(slot));
  });
  lines.push_back(boxBottom());
  return lines;
}

void writeQuotedMessage(const FileSnapshot& snapshot, const LineStore& store,
                        const MessageFields& fields) {
  openForRewriting(snapshot, rewrittenFile);
  const std::vector<Text> head = headLines(fields);
  const Text bottom = boxBottom();

  // The banner line and the intro lines, a dot each; the empty line after.
  printLine(Text());
  printText("Writing New Headers ");
  for (std::size_t i = 0; i <= introLines; ++i) {
    writeLine(rewrittenFile, head[i]);
    printProgressDot();
  }
  writeLine(rewrittenFile, head[introLines + 1]);

  printLine(Text());
  printText("Writing Quote Box ");
  writeLine(rewrittenFile, head[introLines + 2]);

  printLine(Text());
  printText("Writing Message Information ");
  forEachCopyStep(store, [&](int slot) {
    printProgressDot();
    if (slot != 0) writeLine(rewrittenFile, store.at(slot));
  });
  writeLine(rewrittenFile, bottom);
  // A device fault on the console is reported while the old file can
  // still be kept.
  flushConsole();
  closeFile(rewrittenFile);

  setTextColours(7, 0);
  printLine(Text());
}

}  // namespace kelvndr
