#include "app/startup.h"

#include "quote/message_reading.h"
#include "services/console.h"
#include "services/text.h"
#include "stamp/signature_stamp.h"

namespace kelvndr {

namespace {

constexpr const char* usageLines[] = {
    "",
    "Please State Reply Message In Command line.",
    "---",
    "KELVNDR [filename] For Quoting",
    "--- or ---",
    "KELVNDR [filename][+][your name] For Name, Time And Date Stamp",
    "---",
    "Kelvander 1.0 Should Be Used Within A Batch File. Consult Kelvndr.Doc",
};

constexpr int longestUserName = 29;

// The command line reads: file name, one blank, '+', name.
StampRequest stampRequestOf(const Text& tail, const Text& typed, int plus) {
  StampRequest request;
  request.fileName = leftPart(tail, plus - 2);
  request.typedFileName = leftPart(typed, plus - 2);
  request.userName = midPart(tail, plus + 1, longestUserName);
  return request;
}

}  // namespace

Text rawTailOf(int argc, const char* const* argv) {
  Text raw;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) raw += ' ';
    raw += argv[i];
  }
  return raw;
}

Text commandTailOf(const Text& raw, bool upperCaseLetters) {
  std::size_t from = 0;
  while (from < raw.size() && raw[from] == ' ') ++from;
  const std::size_t end = raw.find_first_of(Text("\r\0", 2), from);
  const Text tail = raw.substr(from, end == Text::npos ? Text::npos : end - from);
  return upperCaseLetters ? upperCase(tail) : tail;
}

int plusPosition(const Text& tail) {
  for (int p = 1; p <= textLength(tail); ++p) {
    if (tail[static_cast<std::size_t>(p - 1)] == '+') return p;
  }
  return 0;
}

void runProgram(int argc, const char* const* argv) {
  const Text raw = rawTailOf(argc, argv);
  const Text tail = commandTailOf(raw);
  if (tail.empty()) {
    for (const char* line : usageLines) printLine(line);
    return;
  }
  const Text typed = commandTailOf(raw, false);
  if (const int p = plusPosition(tail); p != 0) {
    runStampMode(stampRequestOf(tail, typed, p));
    return;
  }
  runQuoteMode(tail, typed);
}

}  // namespace kelvndr
