// The line reader on arbitrary file bytes: the lines that openForReading,
// atEnd and readLine give must be exactly those of the reading rules, taken
// one byte at a time, whatever falls on the 512-byte block boundaries.

#include <cstdint>
#include <optional>
#include <vector>

#include "app/error_trap.h"
#include "files/line_files.h"
#include "fuzz_support.h"
#include "raises.h"

using kelvndr::Text;

namespace {

constexpr int fileNumber = 1;
constexpr std::size_t longestLine = 32766;

struct Expected {
  std::vector<Text> lines;
  bool tooLong = false;  // the line after the last one given is over-long
};

// The reading rules, one byte at a time: the data ends at the first byte 26;
// in data with an LF and no CR an LF ends a line; otherwise a CR ends a line
// (an LF right after it belongs to the line end) unless it follows an LF in
// the line, and an LF is a character; a NUL is dropped.
Expected readByRules(const unsigned char* data, std::size_t size) {
  Expected e;
  std::size_t end = 0;
  bool anyReturn = false;
  bool anyLineFeed = false;
  for (; end < size && data[end] != 26; ++end) {
    anyReturn = anyReturn || data[end] == 13;
    anyLineFeed = anyLineFeed || data[end] == 10;
  }
  const bool lineFeedFile = anyLineFeed && !anyReturn;
  std::size_t pos = 0;
  while (pos < end) {
    Text line;
    while (pos < end) {
      const unsigned char b = data[pos++];
      if (b == 0) continue;
      if (lineFeedFile && b == 10) break;
      if (b == 13 && !(line.size() > 0 && line.back() == '\n')) {
        if (pos < end && data[pos] == 10) ++pos;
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
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kelvndr::fuzzing::writeBytes("MSG.TXT", data, size);
  const Expected expected = readByRules(data, size);

  kelvndr::fuzzing::lineFiles().openForReading("MSG.TXT", fileNumber);
  std::vector<Text> lines;
  int error = 0;
  try {
    for (;;) {
      const bool ended = kelvndr::fuzzing::lineFiles().atEnd(fileNumber);
      // Asking again takes no byte and gives the same answer.
      FUZZ_CHECK(kelvndr::fuzzing::lineFiles().atEnd(fileNumber) == ended);
      if (ended) break;
      lines.push_back(kelvndr::fuzzing::lineFiles().readLine(fileNumber));
    }
  } catch (const kelvndr::ProgramError& e) {
    error = kelvndr::numberOf(e.number);
  }

  for (const Text& line : lines) {
    FUZZ_CHECK(line.size() <= longestLine);
    for (std::size_t i = 0; i < line.size(); ++i) {
      const auto c = static_cast<unsigned char>(line[i]);
      FUZZ_CHECK(c != 0);
      FUZZ_CHECK(c != 26);
      FUZZ_CHECK(c != 13 || (i > 0 && line[i - 1] == '\n'));
    }
  }
  FUZZ_CHECK(lines.size() <= size);
  FUZZ_CHECK(lines == expected.lines);
  if (expected.tooLong) {
    FUZZ_CHECK(error == 5);
  } else {
    FUZZ_CHECK(error == 0);
    // Past the end: input past end of file, and still at the end.
    FUZZ_CHECK(kelvndr::testing::errorRaisedBy(
                   [] { kelvndr::fuzzing::lineFiles().readLine(fileNumber); }) == 62);
    FUZZ_CHECK(kelvndr::fuzzing::lineFiles().atEnd(fileNumber));
  }
  kelvndr::fuzzing::lineFiles().closeFile(fileNumber);
  return 0;
}
