#include "app/diagnostics.h"

#include <optional>
#include <utility>

#include "app/name_quoting.h"
#include "base/text.h"
#include "console/console.h"
#include "platform/descriptor_io.h"
#include "platform/error_texts.h"
#include "platform/terminal.h"

namespace kelvndr {

namespace {

constexpr int stderrFd = 2;

std::optional<Text> fileOfTheRun;
Text journalLeft;
int lockWaitOfTheRun = 0;
bool waitingSaid = false;

// "10" for 10000 ms, "1.5" for 1500: the wait as a person reads it.
Text secondsOf(int milliseconds) {
  Text t = std::to_string(milliseconds / 1000);
  const int tenths = milliseconds % 1000 / 100;
  if (tenths != 0) t += "." + std::to_string(tenths);
  return t;
}

struct CircumstanceCause {
  Circumstance circumstance;
  const char* cause;
};

// What a circumstance says better than the host's cause or the number's
// meaning. The others say nothing more.
constexpr CircumstanceCause circumstanceCauses[] = {
    {Circumstance::changedMeanwhile, "Changed by another program while the question was asked"},
    {Circumstance::moreThanOneMessage, "holds more than one message"},
    {Circumstance::noTextToQuote, "holds no text to quote"},
    {Circumstance::htmlTooComplex, "holds HTML too complex to read"},
    {Circumstance::utf16Text, "is UTF-16 text, which kelvndr does not read"},
    {Circumstance::utf32Text, "is UTF-32 text, which kelvndr does not read"},
    {Circumstance::lineTooLong, "a line longer than 32766 characters"},
    {Circumstance::lineStoreFull, "more text than the line store holds"},
    {Circumstance::notRegularFile, "not a regular file"},
};

// Empty where the circumstance says nothing more. The lock's cause alone
// carries a figure of the run.
Text circumstanceCause(Circumstance circumstance) {
  if (circumstance == Circumstance::lockNotHad)
    return "Waited " + secondsOf(lockWaitOfTheRun) + " s for another run";
  if (circumstance == Circumstance::interruptedRewriteLeft) {
    return "an interrupted rewrite left the old text in " +
           quotedName(journalLeft, localeIsUtf8()) + "; remove it to go on";
  }
  for (const auto& [known, cause] : circumstanceCauses)
    if (known == circumstance) return cause;
  return Text();
}

// The circumstance's cause, else the host's description of the failed
// call, else the number's meaning.
Text causeOf(int number, int cause, Circumstance circumstance) {
  if (Text said = circumstanceCause(circumstance); !said.empty()) return said;
  return cause != 0 ? Text(hostErrorText(cause)) : Text(errorMeaning(number));
}

Text shownFileName() {
  return quotedName(*fileOfTheRun, localeIsUtf8());
}

void writeToStandardError(const Text& line) {
  (void)writeAll(stderrFd, line.data(), line.size());
}

}  // namespace

void setFileOfTheRun(const Text& typedName) {
  // Blanks at either end too: a name that the rules trim is shown as the
  // user typed it.
  fileOfTheRun = typedName;
}

void setLockWaitOfTheRun(int milliseconds) {
  lockWaitOfTheRun = milliseconds;
}

Text diagnosticLine(int number, int cause, Circumstance circumstance) {
  Text line = "kelvndr: ";
  if (fileOfTheRun && circumstance != Circumstance::consoleOutput) {
    line += shownFileName();
    line += ": ";
  }
  line += causeOf(number, cause, circumstance);
  line += " (error " + std::to_string(number) + ")\n";
  return line;
}

void writeDiagnostic(int number, int cause, Circumstance circumstance) {
  writeToStandardError(diagnosticLine(number, cause, circumstance));
}

// The file's name and the line, with its line feed, on standard error.
void noticeAboutTheFile(const Text& said) noexcept {
  try {
    Text line = "kelvndr: ";
    if (fileOfTheRun) line += shownFileName() + ": ";
    writeToStandardError(line + said + "\n");
  } catch (...) {
    // A notice that cannot be made is not said.
  }
}

void noticeRewriteUndone() noexcept {
  noticeAboutTheFile("an interrupted rewrite was undone; the file is as it was before it");
}

void noticeJournalLeft(const char* journal) noexcept {
  try {
    journalLeft = journal;
  } catch (...) {
  }
}

void noticeOldTextKept(const char* journal, int cause) noexcept {
  try {
    noticeAboutTheFile("the old text could not be put back (" + Text(hostErrorText(cause)) +
                       "); it is kept in " + quotedName(journal, localeIsUtf8()));
  } catch (...) {
  }
}

void noticeLockWait() noexcept {
  try {
    if (waitingSaid || !fileOfTheRun || !isTerminal(stderrFd)) return;
    waitingSaid = true;
    const Text line = "Waiting For " + shownFileName() + " (Another Program Has It)\n";
    showOnStandardErrorAgainAfterStops(line);
    writeToStandardError(line);
  } catch (...) {
    // A word that cannot be made is not said; the wait goes on.
  }
}

}  // namespace kelvndr
