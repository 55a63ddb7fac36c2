#include "readers/capture/capture_reader.h"

#include <memory>
#include <string>
#include <utility>

#include "base/errors.h"
#include "console/console.h"
#include "message/banner.h"
#include "readers/capture/capture_header.h"
#include "readers/capture/capture_lines.h"
#include "text/byte_order_marks.h"
#include "text/utf8_text.h"

namespace kelvndr {

namespace {

using E = ErrorNumber;

}  // namespace

CaptureData captureDataOf(std::string_view bytes) {
  // One pass tells the line ends and whether the bytes hold a NUL, a byte
  // above 127 (only then can they be UTF-8) or a byte 26, before which
  // the data ends: then the data alone is counted again.
  CaptureData capture{.data = bytes};
  DataSurvey survey;
  survey.feed(capture.data);
  if (survey.sawEndOfFileByte()) {
    capture.data = dataOf(capture.data);
    survey = DataSurvey();
    survey.feed(capture.data);
  }
  if (capture.data.size() > mostBytesRead)
    raiseError(E::outOfStringSpace, Circumstance::lineStoreFull);
  capture.lineEnds = survey.lineEnds();
  capture.holdsNul = survey.sawNul();
  capture.encoding =
      survey.sawByteAbove127() ? encodingOf(capture.data) : encodingOfAsciiData(capture.lineEnds);
  return capture;
}

void readCaptureLines(const CaptureData& capture, LineStore& store) {
  const std::string_view data = capture.data;
  // Room for the lines, reserved but not touched until they come.
  store.reserve(data.size() / 16 + 16);
  std::string lineWithoutNuls;
  // The dots of the lines taken, shown when the reading ends, or fails.
  int dots = 0;
  try {
    for (LineCursor cursor(data, capture.lineEnds, capture.holdsNul); !cursor.atEnd();) {
      ++dots;
      const LineSpan line = cursor.next();
      if (lengthWithoutNuls(data, line) > longestLine)
        raiseError(E::illegalFunctionCall, Circumstance::lineTooLong);
      if (!line.hasNul) {
        store.add(data.substr(line.begin, line.end - line.begin));
      } else {
        lineWithoutNuls.clear();
        appendWithoutNuls(data, line, lineWithoutNuls);
        store.add(lineWithoutNuls);
      }
    }
  } catch (...) {
    printProgressDots(dots);
    throw;
  }
  printProgressDots(dots);
}

MessageReading readCapture(const FileSnapshot& file) {
  const std::string_view bytes = file.bytes->view();
  const CaptureData capture = captureDataOf(bytes);
  auto lines = std::make_unique<CaptureLines>(file.bytes, capture.lineEnds);
  readCaptureLines(capture, lines->store());
  Message message;
  message.fields = headerFields(lines->store(), capture.encoding);
  message.lineEnds = capture.lineEnds;
  if (const std::optional<Circumstance> refusal = refusalOfMarkedText(byteOrderMarkOf(bytes)))
    return *refusal;
  message.quotedAlready = isProcessedMarker(lines->store().at(1), capture.encoding);
  message.lines = std::move(lines);
  return message;
}

std::string_view wholeFileBytes(const FileSnapshot& file) {
  const std::string_view bytes = file.bytes->view();
  if (static_cast<host::FileOffset>(bytes.size()) != file.size) return {};
  return bytes;
}

LineEnds showLinesRead(std::string_view fileBytes) {
  const LineTally tally = tallyLines(fileBytes);
  printProgressDots(static_cast<int>(tally.lines));
  return tally.ends;
}

}  // namespace kelvndr
