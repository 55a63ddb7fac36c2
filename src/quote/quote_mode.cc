#include "quote/quote_mode.h"

#include "base/text.h"
#include "base/utf8_text.h"
#include "console/console.h"
#include "quote/message_reading.h"

namespace kelvndr {

namespace {

constexpr int rewrittenFile = 2;
constexpr std::size_t introLines = 3;

}  // namespace

void runQuoteMode(LineFiles& files, const Text& fileName, const Text& typedName) {
  LineStore store;
  const FileSnapshot snapshot = readMessage(files, fileName, typedName, store);
  const Encoding encoding = snapshot.encoding;
  const MessageFields fields = headerFields(store, encoding);
  printTypedText(fileName);
  printLine(" Is Ready To Be Quoted");
  files.closeFile(messageFile);

  if (textEquals(Text(store.at(1)), processedMarker(encoding))) {
    printLine(Text());
    printLine("This Is A Message Written By You That Is Already Kelvandered");
    return;
  }
  if (userGoesOn()) writeQuotedMessage(files, snapshot, store, fields);
}

void writeQuotedMessage(LineFiles& files, const FileSnapshot& snapshot, const LineStore& store,
                        const MessageFields& fields) {
  files.openForRewriting(snapshot, rewrittenFile);
  const std::vector<Text> head = headLines(fields);
  const Text bottom = boxBottom(fields.encoding);

  // The banner line and the intro lines, a dot each; the empty line after.
  printLine(Text());
  printText("Writing New Headers ");
  for (std::size_t i = 0; i <= introLines; ++i) {
    files.writeLine(rewrittenFile, head[i]);
    printProgressDot();
  }
  files.writeLine(rewrittenFile, head[introLines + 1]);

  printLine(Text());
  printText("Writing Quote Box ");
  files.writeLine(rewrittenFile, head[introLines + 2]);

  printLine(Text());
  printText("Writing Message Information ");
  forEachCopyStep(store, [&](int slot) {
    printProgressDot();
    if (slot != 0) files.writeLine(rewrittenFile, store.at(slot));
  });
  files.writeLine(rewrittenFile, bottom);
  // A device fault on the console is reported while the old file can
  // still be kept.
  flushConsole();
  files.commit(rewrittenFile);

  setTextColours(7, 0);
  printLine(Text());
}

}  // namespace kelvndr
