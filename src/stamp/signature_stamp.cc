#include "stamp/signature_stamp.h"

#include "app/error_trap.h"
#include "app/startup.h"
#include "services/console.h"
#include "services/line_files.h"
#include "services/text.h"

namespace kelvndr {

namespace {

constexpr int stampedFile = 1;
constexpr int longestUserName = 29;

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

void enterStampMode(int plusPosition) {
  const Text tail = commandTail();
  // The command line reads: file name, one blank, '+', name.
  const Text fileName = leftPart(tail, plusPosition - 2);
  const Text userName = midPart(tail, plusPosition + 1, longestUserName);
  const Text stamp = centre(stampText(userName));

  openForAppending(fileName, stampedFile, leftPart(typedCommandTail(), plusPosition - 2));
  printText("Adding Your Name and the Date and Time Stamp..");
  writeLine(stampedFile, Text());
  printText(".");
  writeLine(stampedFile, stamp);
  printText(".");
  closeFile(stampedFile);
  endProgram();
}

}  // namespace kelvndr
