#include "services/console.h"

#include <cerrno>

#include "base/errors.h"
#include "platform/cp437.h"
#include "platform/descriptor_io.h"
#include "platform/terminal.h"
#include "services/key_decoder.h"
#include "services/text.h"

namespace kelvndr {

namespace {

constexpr int fullLine = lineWidth + 1;
constexpr std::size_t longestFittingItem = 255;
// How long a lone Esc waits for the rest of a sequence. Terminals send a
// key's bytes in one go; a person does not type a second key this fast.
constexpr int escapeDelayMs = 50;

constexpr int stdinFd = 0;
constexpr int stdoutFd = 1;

// SGR numbers of the PC's 16 colours (PC 1 is blue, SGR 1 is red).
constexpr int foregroundSgr[16] = {30, 34, 32, 36, 31, 35, 33, 37,
                                   90, 94, 92, 96, 91, 95, 93, 97};
constexpr int backgroundSgr[8] = {40, 44, 42, 46, 41, 45, 43, 47};
constexpr const char* colourReset = "\x1b[0m";

struct ConsoleState {
  bool started = false;
  bool outputIsTerminal = false;
  bool inputIsTerminal = false;
  bool utf8 = false;
  bool colours = false;        // colour codes go to the terminal
  bool colourPending = false;  // the current colours are not yet written
  bool outputFaulted = false;  // a device fault: nothing more goes out
  int column = 1;
};

ConsoleState console;

// The colour sequence in effect stays readable by the signal handlers while
// the next one is built in the other buffer.
char colourBuffers[2][24];
int nextColourBuffer = 0;

unsigned char keyBytes[64];
std::size_t keyCount = 0;
bool inputEnded = false;

void buildColourSequence(char* out, int foreground, int background) {
  const int fg = foregroundSgr[foreground % 16];
  const int bg = backgroundSgr[background % 8];
  char* p = out;
  for (const char* s = "\x1b[0;"; *s != '\0'; ++s) *p++ = *s;
  *p++ = static_cast<char>('0' + fg / 10);
  *p++ = static_cast<char>('0' + fg % 10);
  *p++ = ';';
  *p++ = static_cast<char>('0' + bg / 10);
  *p++ = static_cast<char>('0' + bg % 10);
  if (foreground >= 16) {
    *p++ = ';';
    *p++ = '5';
  }
  *p++ = 'm';
  *p = '\0';
}

void writeOut(const char* bytes, std::size_t size) {
  if (console.outputFaulted || size == 0) return;
  const int error = writeAll(stdoutFd, bytes, size);
  // A full disk or a closed pipe loses the bytes; a device fault on
  // redirected output is reported once, and then output stops so the
  // report itself cannot fail again.
  if (error == EIO && !console.outputIsTerminal) {
    console.outputFaulted = true;
    raiseError(ErrorNumber::deviceIoError);
  }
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

void startTerminalOutput(Text& out) {
  if (!console.colourPending) return;
  console.colourPending = false;
  const char* apply = colourBuffers[nextColourBuffer];
  nextColourBuffer = 1 - nextColourBuffer;
  setColourSequences(apply, colourReset);
  out += apply;
}

void writeCharacters(const Text& t) {
  if (!console.outputIsTerminal) {
    writeOut(t.data(), t.size());
    console.column += static_cast<int>(t.size());
    return;
  }
  Text out;
  out.reserve(t.size() + 32);
  startTerminalOutput(out);
  for (const char c : t) {
    // A full line waits at its end; the next character starts a new row.
    if (console.column == fullLine) {
      out += "\r\n";
      console.column = 1;
    }
    appendGlyph(out, static_cast<unsigned char>(c));
    ++console.column;
  }
  writeOut(out.data(), out.size());
}

void endLine() {
  Text out;
  if (console.outputIsTerminal) startTerminalOutput(out);
  out += "\r\n";
  writeOut(out.data(), out.size());
  console.column = 1;
}

void writeItem(const Text& t) {
  const int room = lineWidth - (console.column - 1);
  const bool fits = t.size() <= longestFittingItem && static_cast<int>(t.size()) <= room;
  if (console.column != 1 && !fits) endLine();
  writeCharacters(t);
}

// Reads what the keyboard has sent within `milliseconds`. The terminal
// going away is the end of input, as for redirected input.
bool readMoreKeyBytes(int milliseconds) {
  if (keyCount == sizeof keyBytes || inputEnded) return false;
  if (!waitReadable(stdinFd, milliseconds)) return false;
  const long n = readSome(stdinFd, keyBytes + keyCount, sizeof keyBytes - keyCount);
  if (n <= 0) {
    inputEnded = true;
    return false;
  }
  keyCount += static_cast<std::size_t>(n);
  return true;
}

Decoded decodeWaiting(bool moreMayFollow) {
  if (console.utf8 && keyBytes[0] >= 0x80) {
    return decodeUtf8Character(keyBytes, keyCount, moreMayFollow);
  }
  return decodeKey(keyBytes, keyCount, moreMayFollow);
}

void dropKeyBytes(std::size_t n) {
  for (std::size_t i = n; i < keyCount; ++i) keyBytes[i - n] = keyBytes[i];
  keyCount -= n;
}

std::optional<Text> readTerminalKey() {
  for (;;) {
    if (keyCount == 0 && !readMoreKeyBytes(0)) {
      if (inputEnded) return std::nullopt;
      return Text();
    }
    Decoded d = decodeWaiting(true);
    if (d.status == DecodeStatus::incomplete) {
      if (readMoreKeyBytes(escapeDelayMs)) continue;
      d = decodeWaiting(false);
    }
    dropKeyBytes(d.length);
    if (d.status == DecodeStatus::key) return d.key;
  }
}

std::optional<Text> readRedirectedKey() {
  unsigned char b = 0;
  if (readSome(stdinFd, &b, 1) != 1) return std::nullopt;
  if (b == '\n') b = '\r';
  return Text(1, static_cast<char>(b));
}

}  // namespace

void startConsole() {
  if (console.started) return;
  console.started = true;
  installSignalHandlers();
  console.inputIsTerminal = enterSingleKeyMode(stdinFd);
  console.outputIsTerminal = isTerminal(stdoutFd);
  if (console.outputIsTerminal) {
    console.utf8 = localeIsUtf8();
    console.colours = !terminalIsDumb();
    if (console.colours) {
      buildColourSequence(colourBuffers[nextColourBuffer], 7, 0);
      console.colourPending = true;
    }
  } else if (console.inputIsTerminal) {
    // Typed characters are decoded by the same rule as shown ones.
    console.utf8 = localeIsUtf8();
  }
}

void stopConsole() {
  writeColourReset();
  setColourSequences(nullptr, nullptr);
  console.colours = false;
  console.colourPending = false;
  restoreTerminalSettings();
}

void printText(const Text& t) { writeItem(t); }

void printLine(const Text& t) {
  writeItem(t);
  endLine();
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
}

std::optional<Text> readKey() { return console.inputIsTerminal ? readTerminalKey() : readRedirectedKey(); }

void waitForInput(int milliseconds) {
  if (!console.inputIsTerminal || keyCount > 0) return;
  waitReadable(stdinFd, milliseconds);
}

void setTextColours(int foreground, int background) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) raiseError(ErrorNumber::illegalFunctionCall);
  if (!console.colours) return;
  buildColourSequence(colourBuffers[nextColourBuffer], foreground, background);
  console.colourPending = true;
}

bool consoleIsInteractive() { return console.inputIsTerminal && console.outputIsTerminal; }

void discardTypedAhead() {
  keyCount = 0;
  if (console.inputIsTerminal) discardTerminalInput(stdinFd);
}

void waitForAnyKey() {
  if (!console.inputIsTerminal) {
    readRedirectedKey();
    return;
  }
  for (;;) {
    const std::optional<Text> key = readTerminalKey();
    if (!key || !key->empty()) return;
    waitReadable(stdinFd, -1);
  }
}

int currentColumn() { return console.column; }

}  // namespace kelvndr
