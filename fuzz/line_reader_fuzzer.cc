// The capture reader's lines on arbitrary file bytes: the lines that
// captureDataOf and readCaptureLines find in a file read must be exactly
// those of the reading rules, taken one byte at a time, wherever the line
// ends and NULs fall in the bytes.

#include <cstdint>
#include <optional>
#include <vector>

#include "fuzz_support.h"
#include "readers/capture/capture_reader.h"

using kelvndr::Text;

namespace {

constexpr std::size_t longestLine = 32766;

struct Expected {
  std::vector<Text> lines;
  bool tooLong = false;  // the line after the last one given is over-long
  bool lineFeedFile = false;
};

// The reading rules, one byte at a time: the data ends at the first byte 26;
// in data with more lone LFs (no CR right before) than CRs an LF ends a line
// and a CR right before it belongs to the line end, any other CR being a
// character; otherwise a CR or an LF ends a line, and the other of the two
// right after it belongs to the line end; a NUL is dropped.
Expected readByRules(const unsigned char* data, std::size_t size) {
  Expected e;
  std::size_t end = 0;
  std::size_t returns = 0;
  std::size_t loneLineFeeds = 0;
  for (; end < size && data[end] != 26; ++end) {
    returns += data[end] == 13;
    loneLineFeeds += data[end] == 10 && (end == 0 || data[end - 1] != 13);
  }
  const bool lineFeedFile = loneLineFeeds > returns;
  e.lineFeedFile = lineFeedFile;
  std::size_t pos = 0;
  while (pos < end) {
    Text line;
    while (pos < end) {
      const unsigned char b = data[pos++];
      if (b == 0) continue;
      if (lineFeedFile) {
        if (b == 10) break;
        if (b == 13 && pos < end && data[pos] == 10) {
          ++pos;
          break;
        }
      } else if (b == 13 || b == 10) {
        const unsigned char other = b == 13 ? 10 : 13;
        if (pos < end && data[pos] == other) ++pos;
        break;
      }
      if (line.size() == longestLine) {
        e.tooLong = true;
        return e;
      }
      line += static_cast<char>(b);
    }
    e.lines.push_back(line);
  }
  return e;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kelvndr::fuzzing::enterScratchDirectory("lines");
  kelvndr::fuzzing::silenceStandardOutput();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kelvndr::fuzzing::writeBytes("MSG.TXT", data, size);
  const Expected expected = readByRules(data, size);
  const bool lineFeedFile = expected.lineFeedFile;

  const kelvndr::FileSnapshot file = kelvndr::fuzzing::snapshotOf("MSG.TXT");
  const kelvndr::CaptureData capture = kelvndr::captureDataOf(file.bytes->view());
  FUZZ_CHECK(capture.lineEnds == (lineFeedFile ? kelvndr::LineEnds::lf : kelvndr::LineEnds::crLf));
  kelvndr::LineStore store;
  store.viewInto(file.bytes->view());
  int error = 0;
  try {
    kelvndr::readCaptureLines(capture, store);
  } catch (const kelvndr::ProgramError& e) {
    error = kelvndr::numberOf(e.number);
  }
  std::vector<Text> lines;
  for (int slot = 1; slot <= store.count(); ++slot) lines.emplace_back(store.at(slot));

  for (const Text& line : lines) {
    FUZZ_CHECK(line.size() <= longestLine);
    for (std::size_t i = 0; i < line.size(); ++i) {
      const auto c = static_cast<unsigned char>(line[i]);
      FUZZ_CHECK(c != 0);
      FUZZ_CHECK(c != 26);
      // No CR and no LF stays in a line of CR rules.
      FUZZ_CHECK(lineFeedFile || (c != 13 && c != 10));
    }
  }
  FUZZ_CHECK(lines.size() <= size);
  FUZZ_CHECK(lines == expected.lines);
  if (expected.tooLong) {
    FUZZ_CHECK(error == 5);
  } else {
    FUZZ_CHECK(error == 0);
    // Past the end: the empty text.
    FUZZ_CHECK(store.at(store.count() + 1).empty());
  }
  return 0;
}
