#include "app/startup.h"

#include "app/error_trap.h"
#include "quote/message_reading.h"
#include "services/console.h"
#include "services/text.h"
#include "stamp/signature_stamp.h"

namespace kelvndr {

namespace {

Text rawTail;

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

}  // namespace

void setRawTail(int argc, const char* const* argv) {
  Text raw;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) raw += ' ';
    raw += argv[i];
  }
  rawTail = raw;
}

void setRawTail(const Text& raw) { rawTail = raw; }

Text commandTailOf(const Text& raw, bool upperCaseLetters) {
  std::size_t from = 0;
  while (from < raw.size() && raw[from] == ' ') ++from;
  const std::size_t end = raw.find_first_of(Text("\r\0", 2), from);
  const Text tail = raw.substr(from, end == Text::npos ? Text::npos : end - from);
  return upperCaseLetters ? upperCase(tail) : tail;
}

Text commandTail() { return commandTailOf(rawTail, true); }

Text typedCommandTail() { return commandTailOf(rawTail, false); }

int plusPosition(const Text& tail) {
  for (int p = 1; p <= textLength(tail); ++p) {
    if (tail[static_cast<std::size_t>(p - 1)] == '+') return p;
  }
  return 0;
}

void startProgram() {
  const Text tail = commandTail();
  if (tail.empty()) {
    for (const char* line : usageLines) printLine(line);
    endProgram();
  }
  if (const int p = plusPosition(tail); p != 0) enterStampMode(p);
  enterQuoteMode(tail);
}

}  // namespace kelvndr
