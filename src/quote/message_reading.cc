#include "quote/message_reading.h"

#include "quote/quoted_layout.h"
#include "services/console.h"
#include "services/line_files.h"
#include "services/line_store.h"
#include "services/text.h"

namespace kelvndr {

namespace {

constexpr int messageFile = 1;
constexpr int escKey = 27;
constexpr int enterKey = 13;
// How long the question waits on the keyboard between two looks.
constexpr int keyPollMilliseconds = 100;

// Columns 7 to 35 of a header line, without the blanks at its end.
Text headerField(int slot) { return trimTrailingBlanks(midPart(lineAt(slot), 7, 29)); }

}  // namespace

Text banner() {
  // Right half block, medium shade, left half block, on both sides.
  const Text blocks = joinText(joinText(charText(222), charText(177)), charText(221));
  return joinText(joinText(blocks, " Kelvander 1.0 "), blocks);
}

Text processedMarker() { return joinText(blanks(29), banner()); }

MessageFields headerFields() {
  MessageFields fields;
  fields.author = headerField(4);
  fields.subject = upperCase(headerField(6));
  fields.date = headerField(3);
  return fields;
}

void runQuoteMode(const Text& fileName, const Text& /*typedName*/) {
  openForReading(fileName, messageFile);
  printLine(Text());
  printLine(banner());
  printLine(Text());
  printText("Reading File Information ");

  int slot = 1;
  while (!atEnd(messageFile)) {
    printText(".");
    storeLine(slot, readLine(messageFile));
    ++slot;
  }
  printLine(Text());
  const int lineCount = slot - 1;
  const MessageFields fields = headerFields();

  printTypedText(fileName);
  printLine(" Is Ready To Be Quoted");
  closeFile(messageFile);

  if (textEquals(lineAt(1), processedMarker())) {
    printLine(Text());
    printLine("This Is A Message Written By You That Is Already Kelvandered");
    return;
  }

  printLine(Text());
  askQuestion("Press [Enter] To Continue Or [Esc] to Abort");
  for (;;) {
    const std::optional<Text> key = readKey();
    if (!key || textEquals(*key, charText(escKey))) return;  // input ended, or Esc
    if (key->empty()) {
      waitForInput(keyPollMilliseconds);
    } else if (textEquals(*key, charText(enterKey))) {
      break;
    }
  }
  questionAnswered();
  writeQuotedMessage(fileName, lineCount, fields);
}

}  // namespace kelvndr
