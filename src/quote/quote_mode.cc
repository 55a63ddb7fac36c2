#include "quote/quote_mode.h"

#include <array>
#include <utility>
#include <variant>

#include "base/text.h"
#include "console/console.h"
#include "files/file_reading.h"
#include "files/replacement.h"
#include "message/banner.h"
#include "quote/question.h"
#include "quote/quoted_layout.h"
#include "readers/message_readers.h"

namespace kelvndr {

namespace {

constexpr std::size_t introLines = 3;
// How many steps of the box's copy are taken from the message at a time.
constexpr std::size_t stepsAtATime = 64;

// The banner, then the start of the reading line.
void showBanner() {
  printLine(Text());
  printLine(banner());
  printLine(Text());
  printText("Reading File Information ");
}

}  // namespace

void runQuoteMode(const FileAccess& access, const GivenName& name) {
  FileReading reading(access, name);
  showBanner();
  FileSnapshot file = reading.takeSnapshot();
  MessageReading read = readMessage(file);
  printLine(Text());
  printTypedText(name.name);
  printLine(" Is Ready To Be Quoted");
  if (const Circumstance* refusal = std::get_if<Circumstance>(&read))
    raiseError(ErrorNumber::notAMessageToQuote, *refusal);
  Message& message = std::get<Message>(read);
  if (message.quotedAlready) {
    printLine(Text());
    printLine("This Is A Message Written By You That Is Already Kelvandered");
    return;
  }
  if (userGoesOn()) writeQuotedMessage(access, std::move(file), std::move(message));
}

namespace {

void writeLine(Replacement& rewrite, std::string_view line, std::string_view lineEnd) {
  rewrite.write(line);
  rewrite.write(lineEnd);
}

// The lines before the message lines, with their progress: the banner line
// and the intro lines a dot each, the empty line, the box top.
void writeHead(Replacement& rewrite, const QuoteFrame& frame, std::string_view lineEnd) {
  // The banner line and the intro lines, a dot each; the empty line after.
  printLine(Text());
  printText("Writing New Headers ");
  for (std::size_t i = 0; i <= introLines; ++i) {
    writeLine(rewrite, frame.headLine(i), lineEnd);
    printProgressDot();
  }
  writeLine(rewrite, frame.headLine(introLines + 1), lineEnd);

  printLine(Text());
  printText("Writing Quote Box ");
  writeLine(rewrite, frame.headLine(introLines + 2), lineEnd);

  printLine(Text());
  printText("Writing Message Information ");
}

// The box's lines, a dot a step. A line that stands in the file's bytes
// with its line end goes out from there, and the rewrite joins such lines
// that follow one another into one run. The dots of the steps that only
// join a run are shown with the next step that may write, so that a write
// that fails has the dots of the steps before it shown, and its own.
void writeBox(Replacement& rewrite, MessageLines& lines, std::string_view lineEnd) {
  std::array<BoxStep, stepsAtATime> steps;
  int dots = 0;
  for (std::size_t count = lines.next(steps); count > 0; count = lines.next(steps)) {
    for (const BoxStep& step : std::span(steps).first(count)) {
      ++dots;
      if (step.kind == BoxStep::Kind::endedLine && rewrite.joinsRun(step.bytes)) continue;
      printProgressDots(std::exchange(dots, 0));
      if (step.kind == BoxStep::Kind::endedLine) {
        rewrite.writeFromSnapshot(step.bytes);
      } else if (step.kind == BoxStep::Kind::line) {
        writeLine(rewrite, step.bytes, lineEnd);
      }
    }
  }
  if (dots > 0) printProgressDots(dots);
}

// The box bottom, then the commit.
void writeTail(Replacement& rewrite, const QuoteFrame& frame, std::string_view lineEnd) {
  writeLine(rewrite, frame.bottomLine(), lineEnd);
  // A device fault on the console is reported while the old file can
  // still be kept.
  flushConsole();
  rewrite.commit();
  stopFailingOnOutputFaults();

  setTextColours(7, 0);
  printLine(Text());
}

}  // namespace

void writeQuotedMessage(const FileAccess& access, FileSnapshot file, Message message) {
  LockedFile old = lockedForRewrite(access, file.path);
  Replacement rewrite(access, std::move(file), std::move(old));
  const std::string_view lineEnd = lineEndBytes(message.lineEnds);
  const QuoteFrame frame(message.fields);
  writeHead(rewrite, frame, lineEnd);
  writeBox(rewrite, *message.lines, lineEnd);
  writeTail(rewrite, frame, lineEnd);
}

}  // namespace kelvndr
