// The keys: from a terminal in single-key mode, decoded by key_decoder; or
// from redirected input, a byte a key.
#include "console/keyboard.h"

#include "console/key_decoder.h"
#include "platform/descriptor_io.h"
#include "platform/signals.h"
#include "platform/terminal.h"

namespace kelvndr {

namespace {

constexpr int stdinFd = 0;
// How long a lone Esc waits for the rest of a sequence. Terminals send a
// key's bytes in one go; a person does not type a second key this fast.
constexpr int escapeDelayMs = 50;
constexpr char ctrlC = 3;
constexpr char ctrlZ = 26;
constexpr char esc = 27;

struct KeyboardState {
  bool isTerminal = false;
  bool utf8 = false;  // typed characters come as UTF-8
};

KeyboardState keyboard;
bool interrupted = false;
unsigned char keyBytes[64];
std::size_t keyCount = 0;
bool inputEnded = false;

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
  if (keyboard.utf8 && keyBytes[0] >= 0x80) {
    return decodeUtf8Character(keyBytes, keyCount, moreMayFollow);
  }
  return decodeKey(keyBytes, keyCount, moreMayFollow);
}

void dropKeyBytes(std::size_t n) {
  for (std::size_t i = n; i < keyCount; ++i) keyBytes[i - n] = keyBytes[i];
  keyCount -= n;
}

// The next key, or the empty text when none is waiting. For a question
// (`escFirst` true), bytes that begin with the Esc key are the Esc key.
std::optional<Text> readTerminalKey(bool escFirst) {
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
    if (escFirst && d.escFirst) return Text(1, esc);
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

void startKeyboard(bool isTerminal, bool utf8) {
  keyboard.isTerminal = isTerminal;
  keyboard.utf8 = utf8;
}

std::optional<Text> readKey() {
  return keyboard.isTerminal ? readTerminalKey(false) : readRedirectedKey();
}

std::optional<Text> readAnswerKey() {
  if (!keyboard.isTerminal) return readRedirectedKey();
  std::optional<Text> key = readTerminalKey(true);
  if (!key || key->size() != 1) return key;
  if ((*key)[0] == ctrlC) {
    interrupted = true;
    return Text(1, esc);
  }
  if ((*key)[0] == ctrlZ) {
    stopAsJob();
    return Text();
  }
  return key;
}

bool interruptedAtQuestion() {
  return interrupted;
}

void discardKeysTypedBeforeQuestion() {
  if (!keyboard.isTerminal) return;
  bool sawCtrlC = false;
  bool sawCtrlZ = false;
  // Read until nothing more waits; a terminal holds a few kilobytes unread,
  // and what a flood left beyond the bound is flushed unseen.
  constexpr int mostReads = 1024;
  int reads = 0;
  do {
    for (std::size_t i = 0; i < keyCount; ++i) {
      sawCtrlC = sawCtrlC || keyBytes[i] == ctrlC;
      sawCtrlZ = sawCtrlZ || keyBytes[i] == ctrlZ;
    }
    keyCount = 0;
  } while (++reads < mostReads && readMoreKeyBytes(0));
  if (reads == mostReads) discardTerminalInput(stdinFd);
  if (sawCtrlC || sawCtrlZ) keyBytes[keyCount++] = sawCtrlC ? ctrlC : ctrlZ;
}

void signalKeysAct() noexcept {
  if (!keyboard.isTerminal) return;
  letInterruptEndTheProgram(true);
  setSignalKeys(true);
}

void signalKeysRest() noexcept {
  if (!keyboard.isTerminal) return;
  setSignalKeys(false);
  letInterruptEndTheProgram(false);
}

void waitForInput(int milliseconds) {
  if (!keyboard.isTerminal || keyCount > 0) return;
  waitReadable(stdinFd, milliseconds);
}

void discardTypedAhead() {
  keyCount = 0;
  if (keyboard.isTerminal) discardTerminalInput(stdinFd);
}

void waitForAnyKey() {
  if (!keyboard.isTerminal) {
    readRedirectedKey();
    return;
  }
  for (;;) {
    const std::optional<Text> key = readTerminalKey(false);
    if (!key || !key->empty()) return;
    waitReadable(stdinFd, -1);
  }
}

}  // namespace kelvndr
