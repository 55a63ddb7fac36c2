#include "quote/message_reading.h"

#include <optional>
#include <utility>

#include "base/text.h"
#include "base/utf8_text.h"
#include "console/console.h"
#include "console/keyboard.h"
#include "files/line_splitting.h"

namespace kelvndr {

namespace {

constexpr int escKey = 27;
constexpr int enterKey = 13;
// How long the question waits on the keyboard between two looks.
constexpr int keyPollMilliseconds = 100;

constexpr int skippedCharacters = 6;
constexpr int fieldColumns = 29;

// Columns 7 to 35 of a header line, without the blanks at its end. In a
// UTF-8 file: the characters after the first six while their columns add
// up to at most 29.
Text headerField(const LineStore& store, int slot, Encoding encoding) {
  const std::string_view line = store.at(slot);
  if (encoding == Encoding::utf8)
    return trimTrailingBlanks(leftColumns(afterCharacters(line, skippedCharacters), fieldColumns));
  return trimTrailingBlanks(midPart(line, skippedCharacters + 1, fieldColumns));
}

}  // namespace

MessageFields headerFields(const LineStore& store, Encoding encoding) {
  MessageFields fields;
  fields.encoding = encoding;
  fields.author = headerField(store, 4, encoding);
  Text subject = headerField(store, 6, encoding);
  fields.subject =
      encoding == Encoding::utf8 ? upperCaseUtf8(subject) : upperCase(std::move(subject));
  fields.date = headerField(store, 3, encoding);
  return fields;
}

FileSnapshot readMessage(LineFiles& files, const Text& fileName, const Text& typedName,
                         LineStore& store) {
  FileSnapshot snapshot = openMessage(files, fileName, typedName);
  readCaptureLines(files, snapshot, store);
  return snapshot;
}

FileSnapshot openMessage(LineFiles& files, const Text& fileName, const Text& typedName) {
  files.openForReading(fileName, messageFile, typedName);
  printLine(Text());
  printLine(banner());
  printLine(Text());
  printText("Reading File Information ");
  return files.snapshotOf(messageFile);
}

void readCaptureLines(LineFiles& files, const FileSnapshot& snapshot, LineStore& store) {
  store.keepAlive(snapshot.bytes);
  // Room for the lines, reserved but not touched until they come.
  store.reserve(snapshot.bytes->size() / 16 + 16);
  while (!files.atEnd(messageFile)) {
    printProgressDot();
    store.add(files.readLineView(messageFile));
  }
  printLine(Text());
}

void showLinesRead(std::string_view fileBytes, LineEnds ends) {
  int lines = 0;
  for (LineCursor cursor(fileBytes, ends, false); !cursor.atEnd(); cursor.next()) ++lines;
  printProgressDots(lines);
  printLine(Text());
}

bool userGoesOn() {
  printLine(Text());
  askQuestion("Press [Enter] To Continue Or [Esc] to Abort");
  // The question is on the screen before the wait for its answer.
  flushConsole();
  for (;;) {
    const std::optional<Text> key = readAnswerKey();
    const bool answered =
        !key || textEquals(*key, charText(escKey)) || textEquals(*key, charText(enterKey));
    if (answered) {
      questionAnswered();
      return key && textEquals(*key, charText(enterKey));
    }
    if (key->empty()) waitForInput(keyPollMilliseconds);
  }
}

}  // namespace kelvndr
