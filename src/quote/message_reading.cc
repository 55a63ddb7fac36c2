#include "quote/message_reading.h"

#include "base/text.h"
#include "console/console.h"

namespace kelvndr {

FileSnapshot readMessage(LineFiles& files, const Text& fileName, const Text& typedName,
                         LineStore& store) {
  return readMessage(files, GivenName{fileName, typedName}, store);
}

FileSnapshot readMessage(LineFiles& files, const GivenName& name, LineStore& store) {
  files.openForReading(name, messageFile);
  printLine(Text());
  printLine(banner());
  printLine(Text());
  printText("Reading File Information ");
  FileSnapshot snapshot = files.snapshotOf(messageFile);
  store.keepAlive(snapshot.bytes);
  // Room for the lines, reserved but not touched until they come.
  store.reserve(snapshot.bytes->size() / 16 + 16);
  while (!files.atEnd(messageFile)) {
    printProgressDot();
    store.add(files.readLineView(messageFile));
  }
  printLine(Text());
  return snapshot;
}

}  // namespace kelvndr
