#include "quote/quote_mode.h"

#include <utility>
#include <variant>

#include "base/text.h"
#include "console/console.h"
#include "quote/message_reading.h"
#include "quote/question.h"
#include "readers/capture/capture_header.h"
#include "readers/message_readers.h"
#include "text/byte_order_marks.h"
#include "text/line_splitting.h"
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

// The bytes that the readers of other kinds are given: all of the file, or
// nothing of a file too large to have been read whole.
std::string_view wholeFileBytes(const FileSnapshot& snapshot) {
  const std::string_view bytes = snapshot.bytes->view();
  if (static_cast<host::FileOffset>(bytes.size()) != snapshot.size) return {};
  return bytes;
}

void quoteCapture(LineFiles& files, const GivenName& name) {
  LineStore store;
  FileSnapshot snapshot = readCaptureLines(files, store);
  const Encoding encoding = snapshot.encoding;
  const MessageFields fields = headerFields(store, encoding);
  printTypedText(name.name);
  printLine(" Is Ready To Be Quoted");
  refuseMarkedText(byteOrderMarkOf(snapshot.bytes->view()));

  if (isProcessedMarker(store.at(1), encoding)) {
    printLine(Text());
    printLine("This Is A Message Written By You That Is Already Kelvandered");
    return;
  }
  if (userGoesOn()) writeQuotedMessage(files, std::move(snapshot), store, fields);
}

}  // namespace

void runQuoteMode(LineFiles& files, const GivenName& name) {
  KindReading otherKind = readOtherKind(wholeFileBytes(openMessage(files, name)));
  if (std::holds_alternative<NotThisKind>(otherKind)) {
    quoteCapture(files, name);
    return;
  }
  // A file of another kind: its data is the whole file, a byte 26 and all.
  // Its reader has taken what it quotes: the file is closed, and its state
  // handed on.
  FileSnapshot whole = files.closeReading(messageFile);
  const std::string_view bytes = whole.bytes->view();
  if (whole.dataSize != bytes.size()) {
    DataSurvey survey;
    survey.feed(bytes);
    whole.lineEnds = survey.lineEnds();
  }
  showLinesRead(bytes, whole.lineEnds);
  printTypedText(name.name);
  printLine(" Is Ready To Be Quoted");
  if (const Circumstance* refusal = std::get_if<Circumstance>(&otherKind))
    raiseError(ErrorNumber::notAMessageToQuote, *refusal);
  if (userGoesOn())
    writeBoxedMessage(files, std::move(whole), std::move(std::get<BoxedMessage>(otherKind)));
}

namespace {

// The lines before the message lines, with their progress: the banner line
// and the intro lines a dot each, the empty line, the box top.
void writeHead(LineFiles& files, const QuoteFrame& frame) {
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
}

// The box bottom, then the commit.
void writeTail(LineFiles& files, const QuoteFrame& frame) {
  files.writeLine(rewrittenFile, frame.bottomLine());
  // A device fault on the console is reported while the old file can
  // still be kept.
  flushConsole();
  files.commit(rewrittenFile);
  stopFailingOnOutputFaults();

  setTextColours(7, 0);
  printLine(Text());
}

}  // namespace

void writeQuotedMessage(LineFiles& files, FileSnapshot snapshot, const LineStore& store,
                        const MessageFields& fields) {
  const LineEnds lineEnds = snapshot.lineEnds;
  files.openForRewriting(std::move(snapshot), rewrittenFile);
  const QuoteFrame frame(fields);
  writeHead(files, frame);
  writeCopiedLines(files, store, lineEndBytes(lineEnds));
  writeTail(files, frame);
}

void writeBoxedMessage(LineFiles& files, FileSnapshot snapshot, BoxedMessage message) {
  files.openForRewriting(std::move(snapshot), rewrittenFile);
  const QuoteFrame frame(message.fields);
  writeHead(files, frame);
  // A dot a line, and one for the end of the copy, as a capture's copy has.
  for (const std::string_view line : message.lines) {
    printProgressDot();
    files.writeLine(rewrittenFile, line);
  }
  printProgressDot();
  writeTail(files, frame);
}

}  // namespace kelvndr
