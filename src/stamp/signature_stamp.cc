#include "stamp/signature_stamp.h"

#include "base/text.h"
#include "console/console.h"

namespace kelvndr {

namespace {

constexpr int stampedFile = 1;

}  // namespace

Text stampText(const Text& userName) {
  Text stamp = joinText(repeatChar(2, 174), " Written by ");
  stamp = joinText(stamp, userName);
  stamp = joinText(stamp, " on ");
  stamp = joinText(stamp, dateText());  // the date is read before the time
  stamp = joinText(stamp, " at ");
  stamp = joinText(stamp, timeText());
  stamp = joinText(stamp, " ");
  return joinText(stamp, repeatChar(2, 175));
}

void runStampMode(LineFiles& files, const StampRequest& request) {
  const Text stamp = centre(stampText(request.userName));
  files.openForAppending(request.fileName, stampedFile, request.typedFileName);
  printText("Adding Your Name and the Date and Time Stamp..");
  files.writeLine(stampedFile, Text());
  printText(".");
  files.writeLine(stampedFile, stamp);
  printText(".");
  // A device fault on the console is reported while the append can still
  // be undone.
  flushConsole();
  files.commit(stampedFile);
}

}  // namespace kelvndr
