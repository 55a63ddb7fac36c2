#include "quote/quote_mode.h"

#include "base/text.h"
#include "console/console.h"
#include "files/line_splitting.h"
#include "quote/capture_header.h"
#include "quote/message_reading.h"
#include "quote/question.h"
#include "text/byte_order_marks.h"
#include "text/utf8_text.h"

namespace kelvndr {

namespace {

constexpr int rewrittenFile = 2;
constexpr std::size_t introLines = 3;

// The copy steps, a dot each. Lines that stand together in the file's
// bytes, each followed there by the line end the rewritten file needs, go
// to the file as one run, written from where they stand; any other line is
// written as a copy. A run takes no more than the file's room before its
// next block, and a line that takes more goes alone: so a block goes out at
// the step whose line needs the room, as when each line is written alone.
void writeCopiedLines(LineFiles& files, const LineStore& store, std::string_view lineEnd) {
  forEachCopyStretch(store, [&](int first, int count) {
    if (first == 0) {
      printProgressDot();
      return;
    }
    const int end = first + count;
    for (int slot = first; slot < end;) {
      const std::size_t room = files.roomBeforeBlock(rewrittenFile);
      const LineStore::SnapshotRun run = store.snapshotRun(slot, end - slot, lineEnd, room);
      if (run.slots > 0) {
        printProgressDots(run.slots);
        files.writeFromSnapshot(rewrittenFile, run.bytes);
        slot += run.slots;
        continue;
      }
      printProgressDot();
      const std::string_view line = store.withLineEnd(slot, lineEnd);
      if (line.empty()) {
        files.writeLine(rewrittenFile, store.at(slot));
      } else {
        files.writeFromSnapshot(rewrittenFile, line);
      }
      ++slot;
    }
  });
}

}  // namespace

void runQuoteMode(LineFiles& files, const Text& fileName, const Text& typedName) {
  runQuoteMode(files, GivenName{fileName, typedName});
}

void runQuoteMode(LineFiles& files, const GivenName& name) {
  LineStore store;
  const FileSnapshot snapshot = readMessage(files, name, store);
  const Encoding encoding = snapshot.encoding;
  const MessageFields fields = headerFields(store, encoding);
  printTypedText(name.name);
  printLine(" Is Ready To Be Quoted");
  files.closeFile(messageFile);
  refuseMarkedText(byteOrderMarkOf(snapshot.bytes->view()));

  if (isProcessedMarker(store.at(1), encoding)) {
    printLine(Text());
    printLine("This Is A Message Written By You That Is Already Kelvandered");
    return;
  }
  if (userGoesOn()) writeQuotedMessage(files, snapshot, store, fields);
}

void writeQuotedMessage(LineFiles& files, const FileSnapshot& snapshot, const LineStore& store,
                        const MessageFields& fields) {
  files.openForRewriting(snapshot, rewrittenFile);
  const QuoteFrame frame(fields);

  // The banner line and the intro lines, a dot each; the empty line after.
  printLine(Text());
  printText("Writing New Headers ");
  for (std::size_t i = 0; i <= introLines; ++i) {
    files.writeLine(rewrittenFile, frame.headLine(i));
    printProgressDot();
  }
  files.writeLine(rewrittenFile, frame.headLine(introLines + 1));

  printLine(Text());
  printText("Writing Quote Box ");
  files.writeLine(rewrittenFile, frame.headLine(introLines + 2));

  printLine(Text());
  printText("Writing Message Information ");
  writeCopiedLines(files, store, lineEndBytes(snapshot.lineEnds));
  files.writeLine(rewrittenFile, frame.bottomLine());
  // A device fault on the console is reported while the old file can
  // still be kept.
  flushConsole();
  files.commit(rewrittenFile);
  stopFailingOnOutputFaults();

  setTextColours(7, 0);
  printLine(Text());
}

}  // namespace kelvndr
