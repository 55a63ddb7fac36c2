#include "console/console.h"

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "base/errors.h"
#include "base/text.h"
#include "console/colour_sequences.h"
#include "platform/descriptor_io.h"
#include "platform/gathered_output.h"
#include "platform/signals.h"
#include "platform/terminal.h"
#include "text/cp437.h"
#include "text/utf8_decoder.h"

namespace kelvndr {

namespace {

constexpr int fullLine = lineWidth + 1;
constexpr std::size_t longestFittingItem = 255;

constexpr int stdinFd = 0;
constexpr int stdoutFd = 1;
constexpr int stderrFd = 2;

struct ConsoleState {
  bool started = false;
  bool outputIsTerminal = false;
  bool inputIsTerminal = false;
  bool errorIsTerminal = false;
  bool utf8 = false;
  bool colours = false;        // colour codes go to the terminal
  bool colourPending = false;  // the current colours are not yet written
  bool colourApplied = false;  // the terminal shows the program's colours
  bool outputFaulted = false;  // a device fault: nothing more goes out
  bool jobDone = false;        // the job's file is changed for good
  int column = 1;
};

ConsoleState console;

// The colour sequence in effect stays readable by the signal handlers while
// the next one is built in the other buffer.
char colourBuffers[2][colourSequenceCapacity];
int nextColourBuffer = 0;

// What the program waits on (the question, or the word on a lock), as the
// terminal shows it, for the continue handler to show again.
char questionShown[512];
volatile std::sig_atomic_t questionLength = 0;
volatile std::sig_atomic_t questionFd = -1;
// Whether the terminal's cursor stands after text on its line, for the
// fatal-signal handlers.
volatile std::sig_atomic_t terminalLineOpen = 0;

// A full disk or a closed pipe loses the bytes; a device fault on
// redirected output is reported once, and then output stops so the report
// itself cannot fail again.
void checkWrite(int error) {
  if (error == EIO && !console.outputIsTerminal && !console.outputFaulted) {
    console.outputFaulted = true;
    dropGathered();
    if (console.jobDone) return;
    raiseError(ErrorNumber::deviceIoError, Circumstance::consoleOutput, error);
  }
}

void writeOut(const char* bytes, std::size_t size) {
  if (console.outputFaulted || size == 0) return;
  checkWrite(gatherOutput(bytes, size));
}

void writeOut(std::string_view t) {
  writeOut(t.data(), t.size());
}

// Work going on between two items shows its progress every so often.
void afterItem() {
  if (gatheredOutputIsDue()) flushConsole();
}

void appendGlyph(Text& out, unsigned char b) {
  if (b >= 0x20 && b < 0x7F) {
    out += static_cast<char>(b);
  } else if (console.utf8) {
    out += cp437Utf8(b);
  } else if (b >= 0xA0) {
    // A terminal that is not UTF-8 is taken to show the byte itself;
    // 128 to 159 would be control codes to it.
    out += static_cast<char>(b);
  } else {
    out += '?';
  }
}

Text shownOnTerminal(std::string_view t) {
  Text out;
  for (const char c : t) appendGlyph(out, static_cast<unsigned char>(c));
  return out;
}

void startTerminalOutput(Text& out) {
  if (!console.colourPending) return;
  console.colourPending = false;
  console.colourApplied = true;
  const char* apply = colourBuffers[nextColourBuffer];
  nextColourBuffer = 1 - nextColourBuffer;
  setColourSequences(apply, colourReset);
  out += apply;
}

// How many columns an item takes: one per byte, or on a UTF-8 terminal one
// per typed character.
std::size_t columnsOf(std::string_view t, bool asTyped) {
  if (!asTyped) return t.size();
  const auto* p = reinterpret_cast<const unsigned char*>(t.data());
  std::size_t columns = 0;
  for (std::size_t i = 0; i < t.size(); ++columns) {
    const std::size_t n = utf8CharacterLength(p + i, t.size() - i);
    i += n > 0 ? n : 1;
  }
  return columns;
}

void writeCharacters(std::string_view t, bool asTyped) {
  if (!console.outputIsTerminal) {
    writeOut(t);
    console.column += static_cast<int>(t.size());
    return;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(t.data());
  Text out;
  startTerminalOutput(out);
  for (std::size_t i = 0; i < t.size(); ++console.column) {
    // A full line waits at its end; the next character starts a new row.
    if (console.column == fullLine) {
      out += "\r\n";
      console.column = 1;
    }
    const std::size_t typed = asTyped ? utf8CharacterLength(p + i, t.size() - i) : 0;
    if (typed > 0) {
      out.append(t.substr(i, typed));
      i += typed;
    } else {
      appendGlyph(out, p[i]);
      ++i;
    }
  }
  writeOut(out);
  terminalLineOpen = console.column != 1;
}

// Progress dots counted but not yet printed.
constexpr int dotBatch = 256;
int pendingDots = 0;

void writeItem(std::string_view t, bool asTyped = false);
void endLine();

void printDots(int count) {
  pendingDots = 0;
  static constexpr char dots[lineWidth + 1] =
      "................................................................................";
  while (count > 0) {
    // On a terminal the general way handles colours and the full line.
    if (console.outputIsTerminal) {
      writeItem(".");
      --count;
      continue;
    }
    // The fit rule for one character: a line of 80 or more is ended first,
    // and then as many dots as fill the line go out together.
    if (console.column > lineWidth) endLine();
    const int run = std::min(count, lineWidth + 1 - console.column);
    writeOut(dots, static_cast<std::size_t>(run));
    console.column += run;
    count -= run;
  }
  afterItem();
}

void showPendingDots() {
  if (pendingDots > 0) printDots(pendingDots);
}

void endLine() {
  showPendingDots();
  if (console.outputIsTerminal && console.colourPending) {
    Text out;
    startTerminalOutput(out);
    writeOut(out);
  }
  writeOut("\r\n", 2);
  console.column = 1;
  terminalLineOpen = 0;
}

void writeItem(std::string_view t, bool asTyped) {
  showPendingDots();
  const std::size_t length = columnsOf(t, asTyped);
  const int room = lineWidth - (console.column - 1);
  const bool fits = length <= longestFittingItem && static_cast<int>(length) <= room;
  if (console.column != 1 && !fits) endLine();
  writeCharacters(t, asTyped);
}

// At a fatal signal: what was gathered, then, on a terminal, its own colours
// and a line end, as at any other end of the program. Async-signal-safe.
void writeOutAtFatalSignal() {
  writeOutGatheredFromSignal();
  writeColourReset();
  setColourSequences(nullptr, nullptr);
  if (terminalLineOpen) writeAll(stdoutFd, "\r\n", 2);
}

// Kept before it is shown: a stop that comes as soon as the user sees it
// shows it again on the continue. A text too long to keep is not shown
// again; the program's own fit.
void keepToShowAgain(int fd, std::string_view shown) {
  questionLength = 0;
  if (shown.size() > sizeof questionShown) return;
  shown.copy(questionShown, shown.size());
  questionFd = fd;
  questionLength = static_cast<std::sig_atomic_t>(shown.size());
}

void showQuestionAgain() {
  const int fd = questionFd;
  const std::size_t size = static_cast<std::size_t>(questionLength);
  if (fd >= 0 && size > 0) writeAll(fd, questionShown, size);
}

}  // namespace

ConsoleInput startConsole() {
  if (console.started) return {console.inputIsTerminal, console.utf8};
  console.started = true;
  // Which of the two is a terminal is known before the handlers are in
  // place; the terminal's settings change only after.
  console.inputIsTerminal = findTerminalSettings(stdinFd);
  console.outputIsTerminal = isTerminal(stdoutFd);
  installSignalHandlers(console.inputIsTerminal || console.outputIsTerminal);
  setSignalOutput(writeOutAtFatalSignal);
  setContinueOutput(showQuestionAgain);
  enterSingleKeyMode();
  // Standard error matters only for a question asked away from the terminal.
  console.errorIsTerminal =
      console.inputIsTerminal && !console.outputIsTerminal && isTerminal(stderrFd);
  // Typed characters are decoded by the same rule as shown ones.
  if (console.outputIsTerminal || console.inputIsTerminal) console.utf8 = localeIsUtf8();
  console.colours = console.outputIsTerminal && !terminalIsDumb() && !coloursRefused();
  if (console.colours) {
    buildColourSequence(colourBuffers[nextColourBuffer], 7, 0);
    console.colourPending = true;
  }
  return {console.inputIsTerminal, console.utf8};
}

void stopConsole() {
  questionAnswered();
  try {
    showPendingDots();
    if (console.outputIsTerminal) {
      // The terminal's own colours first, so that a scroll at the line end
      // does not fill the new row with the program's background.
      if (console.colourApplied) writeOut(colourReset, colourResetSize);
      if (console.column != 1) writeOut("\r\n", 2);
    }
  } catch (const ProgramError&) {
    // A device fault this late loses the rest; the program ends as it was
    // going to.
  }
  if (console.outputIsTerminal) {
    console.column = 1;
    terminalLineOpen = 0;
  }
  console.colourApplied = false;
  console.colours = false;
  console.colourPending = false;
  if (!console.outputFaulted) writeOutGathered();
  setColourSequences(nullptr, nullptr);
  restoreTerminalSettings();
}

void printText(std::string_view t) {
  writeItem(t);
  afterItem();
}

void printProgressDot() {
  printProgressDots(1);
}

void printProgressDots(int count) {
  pendingDots += count;
  if (pendingDots >= dotBatch) showPendingDots();
}

void printLine(std::string_view t) {
  writeItem(t);
  endLine();
  afterItem();
}

void printTypedText(std::string_view t) {
  writeItem(t, console.outputIsTerminal && console.utf8);
  afterItem();
}

void printPlainLines(std::string_view lines) {
  showPendingDots();
  writeOut(lines);
  console.column = 1;
  terminalLineOpen = 0;
  afterItem();
}

void printNumber(std::int16_t value) {
  const int v = value;
  Text t(1, v < 0 ? '-' : ' ');
  unsigned magnitude = static_cast<unsigned>(v < 0 ? -v : v);
  char digits[8];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (n > 0) t += digits[--n];
  t += ' ';
  writeItem(t);
  afterItem();
}

void askQuestion(std::string_view question) {
  printLine(question);
  questionAnswered();
  int fd = -1;
  if (console.outputIsTerminal) {
    fd = stdoutFd;
  } else if (console.inputIsTerminal && console.errorIsTerminal) {
    fd = stderrFd;
  }
  if (fd < 0) return;
  const Text shown = shownOnTerminal(question) + "\r\n";
  keepToShowAgain(fd, shown);
  if (fd == stderrFd) writeAll(stderrFd, shown.data(), shown.size());
}

void questionAnswered() {
  questionLength = 0;
}

void showOnStandardErrorAgainAfterStops(std::string_view line) {
  keepToShowAgain(stderrFd, line);
}

void stopFailingOnOutputFaults() {
  console.jobDone = true;
}

void flushConsole() {
  showPendingDots();
  if (!console.outputFaulted) checkWrite(writeOutGathered());
}

void setTextColours(int foreground, int background) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15)
    raiseError(ErrorNumber::illegalFunctionCall);
  if (!console.colours) return;
  buildColourSequence(colourBuffers[nextColourBuffer], foreground, background);
  console.colourPending = true;
}

bool consoleIsInteractive() {
  return console.inputIsTerminal && console.outputIsTerminal;
}

}  // namespace kelvndr
