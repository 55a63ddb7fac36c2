/*
 * Reads a message file into a line store while showing progress on the console. openMessage must
 * come first: readCaptureLines works on the file open under messageFile, fills the store and
 * closes the file. showLinesRead stores nothing and only shows the progress for bytes already
 * read.
 */
#include "quote/message_reading.h"

#include "base/text.h"
#include "console/console.h"
#include "text/line_splitting.h"

namespace kelvndr {

FileSnapshot readMessage(LineFiles& files, const Text& fileName, const Text& typedName,
                         LineStore& store) {
  return readMessage(files, GivenName{fileName, typedName}, store);
}

FileSnapshot readMessage(LineFiles& files, const GivenName& name, LineStore& store) {
  openMessage(files, name);
  return readCaptureLines(files, store);
}

const FileSnapshot& openMessage(LineFiles& files, const GivenName& name) {
  files.openForReading(name, messageFile);
  printLine(Text());
  printLine(banner());
  printLine(Text());
  printText("Reading File Information ");
  return files.snapshotOf(messageFile);
}

// The room reserved is a guess of 16 bytes a line: 1600 bytes give 116 lines.
FileSnapshot readCaptureLines(LineFiles& files, LineStore& store) {
  const std::string_view bytes = files.snapshotOf(messageFile).bytes->view();
  store.viewInto(bytes);
  // Room for the lines, reserved but not touched until they come.
  store.reserve(bytes.size() / 16 + 16);
  while (!files.atEnd(messageFile)) {
    printProgressDot();
    store.add(files.readLineView(messageFile));
  }
  printLine(Text());
  return files.closeReading(messageFile);
}

void showLinesRead(std::string_view fileBytes, LineEnds ends) {
  int lines = 0;
  // Counted to the end first, so the dots go out in one call.
  for (LineCursor cursor(fileBytes, ends, false); !cursor.atEnd(); cursor.next()) ++lines;
  printProgressDots(lines);
  printLine(Text());
}

}  // namespace kelvndr
