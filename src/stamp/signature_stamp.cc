#include "stamp/signature_stamp.h"

#include "base/clock_texts.h"
#include "base/text.h"
#include "console/console.h"
#include "files/append.h"
#include "text/cp437.h"

namespace kelvndr {

namespace {

constexpr int longestUserName = 29;

}  // namespace

Text stampName(const StampRequest& request, Encoding encoding) {
  const Text& name = request.userName;
  if (encoding == Encoding::cp437)
    return midPart(request.typedInUtf8 ? cp437FromUtf8(name) : name, 1, longestUserName);
  const Text characters = request.typedInUtf8 ? utf8FromTypedUtf8(name) : utf8FromCp437(name);
  return leftColumns(upperCaseUtf8(characters), longestUserName);
}

Text stampText(const Text& userName, Encoding encoding) {
  Text stamp = joinText(inEncoding(repeatChar(2, 174), encoding), " Written by ");
  stamp = joinText(stamp, userName);
  stamp = joinText(stamp, " on ");
  stamp = joinText(stamp, dateText());  // the date is read before the time
  stamp = joinText(stamp, " at ");
  stamp = joinText(stamp, timeText());
  stamp = joinText(stamp, " ");
  return joinText(stamp, inEncoding(repeatChar(2, 175), encoding));
}

void runStampMode(const FileAccess& access, const StampRequest& request) {
  Append append(access, GivenName{request.fileName, request.typedFileName, request.exactFileName});
  refuseMarkedText(append.byteOrderMark());
  // The stamp is made in the encoding of what the file already holds.
  const Encoding encoding = append.encoding();
  const Text stamp = centreIn(stampText(stampName(request, encoding), encoding), encoding);
  const std::string_view lineEnd = lineEndBytes(append.lineEnds());
  printText("Adding Your Name and the Date and Time Stamp..");
  append.write(Text());
  append.write(lineEnd);
  printText(".");
  append.write(stamp);
  append.write(lineEnd);
  printText(".");
  // A device fault on the console is reported while the append can still
  // be undone.
  flushConsole();
  append.commit();
  stopFailingOnOutputFaults();
}

}  // namespace kelvndr
