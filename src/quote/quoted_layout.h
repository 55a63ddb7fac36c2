// Quote mode's layout: the quoted message as a function of the lines read
// and the header fields: the banner line, three centred intro lines, an
// empty line, and the quote box around the message lines that the copy
// rules select. Nothing here reads or writes a file.
//
// In a UTF-8 file the banner and the box are the same characters in UTF-8,
// and the intro lines are centred by their columns.
#pragma once

#include <vector>

#include "base/text.h"
#include "base/utf8_text.h"
#include "base/vocabulary.h"
#include "quote/line_store.h"

namespace kelvndr {

// The header fields, in the encoding of the file they were taken from, in
// which the quoted message is written.
struct MessageFields {
  Text date;     // line 3, columns 7 to 35, trailing blanks removed
  Text author;   // line 4, the same
  Text subject;  // line 6, the same, then upper-cased
  Encoding encoding = Encoding::cp437;
};

// The banner and the already-processed marker (29 blanks, then the banner),
// which is the first line of every quoted message. The console shows the
// code page 437 banner whatever the file.
Text banner(Encoding encoding = Encoding::cp437);
Text processedMarker(Encoding encoding = Encoding::cp437);

// The copy of the message lines into the quote box: one entry a step, in
// order, each the slot that the step writes, or 0 for the step that ends the
// copy and writes nothing. Every step shows a dot. A slot past the lines
// read is the empty text, so a copy that runs past the last line stays in
// bounds.
std::vector<int> copySteps(const LineStore& store);

// The same steps, each handed to `step` as it is taken. In the header, so
// that a long message's steps cost no call each.
template <typename Step>
void forEachCopyStep(const LineStore& store, Step&& step) {
  constexpr int firstMessageLine = 8;
  const int lineCount = store.count();
  int index = firstMessageLine;
  // A step that meets an empty line drops it and writes the line after it.
  auto copyStep = [&] {
    if (store.emptyAt(index)) ++index;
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
std::vector<Text> headLines(const MessageFields& fields);

// The line after the message lines.
Text boxBottom(Encoding encoding = Encoding::cp437);

// Every line of the quoted message, in order.
std::vector<Text> quotedLines(const LineStore& store, const MessageFields& fields);

}  // namespace kelvndr
