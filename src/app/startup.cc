#include "app/startup.h"

#include <string_view>
#include <utility>

#include "app/diagnostics.h"
#include "base/text.h"
#include "console/console.h"
#include "platform/terminal.h"
#include "quote/quote_mode.h"
#include "stamp/signature_stamp.h"

namespace kelvndr {

namespace {

constexpr const char* usageLines[] = {
    "",           "Please State Reply Message In Command line.",
    "---",        "KELVNDR [filename] For Quoting",
    "--- or ---", "KELVNDR [filename][+][your name] For Name, Time And Date Stamp",
    "---",        "Kelvander 1.0 Should Be Used Within A Batch File. Consult Kelvndr.Doc",
};

// --help adds, after the usage text, the options and where the manual is.
constexpr const char* helpLines[] = {
    "Usage: kelvndr FILE [+NAME] | kelvndr --help | kelvndr --version",
    "See kelvndr(1) and /usr/share/doc/kelvndr/KELVNDR.DOC.",
};

constexpr const char* versionLine = "kelvndr (Kelvander) 1.0";

// The command line reads: file name, '+', name. The file name is all
// before the '+' (the blanks at its end are no part of it when the file is
// opened), so that `reply.msg+john` and `reply.msg +john` stamp the same
// file, and a '+' first leaves an empty name. In a UTF-8 locale the name is
// UTF-8 text; stamp mode writes it in the encoding of the file.
StampRequest stampRequestOf(const Text& tail, const Text& typed, int plus, bool utf8) {
  StampRequest request;
  request.fileName = leftPart(tail, plus - 1);
  request.typedFileName = leftPart(typed, plus - 1);
  request.userName = midPart(tail, plus + 1, maxTextLength);
  request.typedInUtf8 = utf8;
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
  const std::size_t end = raw.find_first_of(std::string_view("\r\0", 2), from);
  Text tail = raw.substr(from, end == Text::npos ? Text::npos : end - from);
  if (upperCaseLetters) return upperCase(std::move(tail));
  return tail;
}

int plusPosition(const Text& tail) {
  for (int p = 1; p <= textLength(tail); ++p) {
    if (tail[static_cast<std::size_t>(p - 1)] == '+') return p;
  }
  return 0;
}

void runProgram(LineFiles& files, int argc, const char* const* argv) {
  const Text raw = rawTailOf(argc, argv);
  const Text tail = commandTailOf(raw);
  if (tail.empty()) {
    for (const char* line : usageLines) printLine(line);
    return;
  }
  if (raw == "--help") {
    Text lines;
    for (const char* line : usageLines) lines += Text(line) + "\n";
    for (const char* line : helpLines) lines += Text(line) + "\n";
    printPlainLines(lines);
    return;
  }
  if (raw == "--version") {
    printPlainLines(Text(versionLine) + "\n");
    return;
  }
  const Text typed = commandTailOf(raw, false);
  if (const int p = plusPosition(tail); p != 0) {
    const StampRequest request = stampRequestOf(tail, typed, p, localeIsUtf8());
    setFileOfTheRun(request.typedFileName);
    runStampMode(files, request);
    return;
  }
  setFileOfTheRun(typed);
  runQuoteMode(files, tail, typed);
}

}  // namespace kelvndr
