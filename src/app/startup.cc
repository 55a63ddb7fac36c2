#include "app/startup.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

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
    "Usage: kelvndr [--] FILE [+NAME] | kelvndr --help | kelvndr --version",
    "See kelvndr(1) and " KELVNDR_MANUAL ".",
};

constexpr const char* versionLine = "kelvndr (Kelvander) 1.0";

constexpr std::string_view endMarks("\r\0", 2);

// The text up to its first carriage return or NUL.
Text beforeEndMark(const Text& t) {
  return t.substr(0, t.find_first_of(endMarks));
}

// The first arguments that name an existing entry exactly, joined, before
// an argument that begins with '+': the stamp of that file, for the name
// after that '+'. False when no arguments do.
bool choseExactStamp(std::span<const Text> args, const Text& raw,
                     const std::function<bool(const Text&)>& existsExactly, ModeChoice& choice) {
  Text before;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (i > 1) before += ' ';
    before += args[i - 1];
    if (!args[i].starts_with('+') || !existsExactly(before)) continue;
    choice.mode = Mode::stamp;
    choice.file = GivenName{upperCase(before), before, true};
    choice.shownName = before;
    // After the blank that joins the arguments, and the '+'.
    choice.userName = upperCase(beforeEndMark(raw.substr(before.size() + 2)));
    return true;
  }
  return false;
}

// The arguments after the program's name.
std::vector<Text> argumentsOf(int argc, const char* const* argv) {
  return std::vector<Text>(argv + std::min(argc, 1), argv + argc);
}

}  // namespace

Text rawTailOf(int argc, const char* const* argv) {
  return rawTailOf(argumentsOf(argc, argv));
}

Text rawTailOf(std::span<const Text> args) {
  Text raw;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) raw += ' ';
    raw += args[i];
  }
  return raw;
}

Text commandTailOf(const Text& raw, bool upperCaseLetters) {
  std::size_t from = 0;
  while (from < raw.size() && raw[from] == ' ') ++from;
  Text tail = beforeEndMark(raw.substr(from));
  if (upperCaseLetters) return upperCase(std::move(tail));
  return tail;
}

int plusPosition(const Text& tail) {
  // The next separator or blank at or after the '+' looked at; it only
  // moves on, so that the scan stays linear.
  std::size_t stop = 0;
  for (std::size_t i = 0; i < tail.size(); ++i) {
    if (tail[i] != '+') continue;
    if (i > 0 && tail[i - 1] == ' ') return static_cast<int>(i) + 1;
    if (stop <= i) stop = tail.find_first_of(" /\\", i);
    if (stop == Text::npos || tail[stop] == ' ') return static_cast<int>(i) + 1;
  }
  return 0;
}

ModeChoice chooseMode(std::span<const Text> args,
                      const std::function<bool(const Text&)>& existsExactly) {
  ModeChoice choice;
  const Text raw = rawTailOf(args);
  const Text tail = commandTailOf(raw);
  if (args.size() == 1 && existsExactly(args[0])) {
    choice.mode = Mode::quote;
    choice.file = GivenName{tail, args[0], true};
    choice.shownName = args[0];
    return choice;
  }
  if (choseExactStamp(args, raw, existsExactly, choice)) return choice;
  if (tail.empty()) return choice;

  const Text typed = commandTailOf(raw, false);
  const int plus = plusPosition(tail);
  if (plus == 0) {
    choice.mode = Mode::quote;
    choice.file = GivenName{tail, typed};
    choice.shownName = raw;
    return choice;
  }
  // The command line reads: file name, '+', name. The file name is all
  // before the '+' (the blanks at its end are no part of it when the file
  // is opened), so that `reply.msg+john` and `reply.msg +john` stamp the
  // same file, and a '+' first leaves an empty name.
  choice.mode = Mode::stamp;
  choice.file = GivenName{leftPart(tail, plus - 1), leftPart(typed, plus - 1)};
  choice.userName = midPart(tail, plus + 1, maxTextLength);
  // As typed: the raw tail before the '+', less the blank that joined the
  // arguments before a '+' that begins one.
  const std::size_t tailStart = raw.find_first_not_of(' ');
  Text shown = raw.substr(0, tailStart + static_cast<std::size_t>(plus - 1));
  if (!shown.empty() && shown.back() == ' ') shown.pop_back();
  choice.shownName = shown;
  return choice;
}

bool asksForHelpOrVersion(int argc, const char* const* argv) {
  // The whole command line: one argument, so no joining needed.
  if (argc != 2) return false;
  const std::string_view whole(argv[1]);
  return whole == "--help" || whole == "--version";
}

void runProgram(const FileAccess& access, int argc, const char* const* argv) {
  if (asksForHelpOrVersion(argc, argv)) {
    if (std::string_view(argv[1]) == "--version") {
      printPlainLines(Text(versionLine) + "\n");
      return;
    }
    Text lines;
    for (const char* line : usageLines) lines += Text(line) + "\n";
    for (const char* line : helpLines) lines += Text(line) + "\n";
    printPlainLines(lines);
    return;
  }
  std::vector<Text> args = argumentsOf(argc, argv);
  if (!args.empty() && args.front() == "--") args.erase(args.begin());
  // The last name looked up as typed and what was found, so that the
  // file the mode is given is not looked up again.
  Text lookedUp;
  std::optional<host::EntryKind> lookedUpKind;
  const ModeChoice choice = chooseMode(args, [&](const Text& typed) {
    lookedUpKind = exactEntryKind(access.fileSystem, typed);
    lookedUp = typed;
    return lookedUpKind.has_value();
  });
  switch (choice.mode) {
    case Mode::usage:
      for (const char* line : usageLines) printLine(line);
      return;
    case Mode::stamp: {
      // In a UTF-8 locale the user's name is UTF-8 text; stamp mode writes
      // it in the encoding of the file.
      const StampRequest request{.fileName = choice.file.name,
                                 .typedFileName = choice.file.typed,
                                 .userName = choice.userName,
                                 .typedInUtf8 = localeIsUtf8(),
                                 .exactFileName = choice.file.exact};
      setFileOfTheRun(choice.shownName);
      runStampMode(access, request);
      return;
    }
    case Mode::quote: {
      GivenName file = choice.file;
      if (file.exact && file.typed == lookedUp) file.exactKind = lookedUpKind;
      setFileOfTheRun(choice.shownName);
      runQuoteMode(access, file);
      return;
    }
  }
}

}  // namespace kelvndr
