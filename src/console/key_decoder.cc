// Key decoding.
//
// Sequences read from the terminal (xterm, rxvt and the Linux console):
//   ESC [ A  B  C  D         Up Down Right Left      (also ESC O A..D)
//   ESC [ H  F               Home End                (also ESC O H, ESC O F)
//   ESC [ 1 ; m A ...        the same with xterm modifier m (2 Shift, 3 Alt,
//                            5 Ctrl, ... : m - 1 is a bit mask 1/2/4, 8 Meta)
//   ESC O P  Q  R  S         F1 to F4                (also ESC [ P..S, ESC O m P)
//   ESC [ n ~                1 Home 2 Insert 3 Delete 4 End 5 PgUp 6 PgDn
//                            7 Home 8 End 11-15 F1-F5 17-21 F6-F10
//                            23 24 F11 F12 (dropped) 25 26 28 29 31-34
//                            Shift-F3 to Shift-F10 (rxvt, Linux console)
//   ESC [ n ; m ~            the same with an xterm modifier
//   ESC [ n $  ^  @          rxvt: Shift, Ctrl, Ctrl-Shift
//   ESC [ a..d, ESC O a..d   rxvt: Shift-arrows, Ctrl-arrows
//   ESC [ Z                  Shift-Tab
//   ESC [ E, ESC O E, ESC [ G    keypad 5 without Num Lock (no key text)
//   ESC [ [ A .. E           Linux console F1 to F5
//   ESC O M, ESC O j..y      keypad in application mode: Enter, * + , - . / 0-9
//   ESC letter or digit      Alt with that key
//   ESC ESC [ ..., ESC ESC O ...   rxvt: Alt with a cursor or function key
//   ESC alone                Esc, once no further byte came within the delay
// Anything else that starts with ESC [ or ESC O is read to its final byte and
// dropped as no key sequence: as Alt with a key and a lone Esc, it is marked
// as beginning with the Esc key (escFirst), which the question takes as Esc.
#include "console/key_decoder.h"

#include <span>

#include "text/cp437.h"
#include "text/utf8_decoder.h"

namespace kelvndr {

namespace {

constexpr unsigned char esc = 27;
// No key sends more; a longer run is not a key and is dropped.
constexpr std::size_t longestSequence = 16;

enum Modifier : unsigned { shift = 1, alt = 2, ctrl = 4 };

// The old PC keyboard's scan codes for a key without a character, in each
// shift state; 0 where that keyboard gave nothing.
struct ScanCodes {
  unsigned char plain, shifted, withCtrl, withAlt;
};

enum class Key : unsigned char {
  f1,
  f2,
  f3,
  f4,
  f5,
  f6,
  f7,
  f8,
  f9,
  f10,
  f11,
  f12,
  up,
  down,
  left,
  right,
  home,
  end,
  pageUp,
  pageDown,
  insert,
  del,
  backTab,
  begin,  // the keypad's 5 without Num Lock
};

constexpr ScanCodes scanCodes[] = {
    {59, 84, 94, 104},  {60, 85, 95, 105},  {61, 86, 96, 106},  {62, 87, 97, 107},
    {63, 88, 98, 108},  {64, 89, 99, 109},  {65, 90, 100, 110}, {66, 91, 101, 111},
    {67, 92, 102, 112}, {68, 93, 103, 113}, {0, 0, 0, 0},       {0, 0, 0, 0},
    {72, 72, 0, 0},     {80, 80, 0, 0},     {75, 75, 115, 0},   {77, 77, 116, 0},
    {71, 71, 119, 0},   {79, 79, 117, 0},   {73, 73, 132, 0},   {81, 81, 118, 0},
    {82, 82, 0, 0},     {83, 83, 0, 0},     {15, 15, 0, 0},     {0, 0, 0, 0},
};

struct FinalKey {
  unsigned char final;
  Key key;
  unsigned modifiers;  // implied by the final byte itself
};

constexpr FinalKey csiFinals[] = {
    {'A', Key::up, 0},       {'B', Key::down, 0},        {'C', Key::right, 0},
    {'D', Key::left, 0},     {'H', Key::home, 0},        {'F', Key::end, 0},
    {'P', Key::f1, 0},       {'Q', Key::f2, 0},          {'R', Key::f3, 0},
    {'S', Key::f4, 0},       {'Z', Key::backTab, shift}, {'a', Key::up, shift},
    {'b', Key::down, shift}, {'c', Key::right, shift},   {'d', Key::left, shift},
    {'E', Key::begin, 0},    {'G', Key::begin, 0},
};

constexpr FinalKey ss3Finals[] = {
    {'A', Key::up, 0},       {'B', Key::down, 0},    {'C', Key::right, 0}, {'D', Key::left, 0},
    {'H', Key::home, 0},     {'F', Key::end, 0},     {'P', Key::f1, 0},    {'Q', Key::f2, 0},
    {'R', Key::f3, 0},       {'S', Key::f4, 0},      {'a', Key::up, ctrl}, {'b', Key::down, ctrl},
    {'c', Key::right, ctrl}, {'d', Key::left, ctrl}, {'E', Key::begin, 0},
};

// The keypad in application mode sends SS3 sequences for keys that have a
// character.
struct FinalCharacter {
  unsigned char final;
  char character;
};

constexpr FinalCharacter ss3Characters[] = {
    {'M', '\r'}, {'X', '='}, {'j', '*'}, {'k', '+'}, {'l', ','}, {'m', '-'},
    {'n', '.'},  {'o', '/'}, {'p', '0'}, {'q', '1'}, {'r', '2'}, {'s', '3'},
    {'t', '4'},  {'u', '5'}, {'v', '6'}, {'w', '7'}, {'x', '8'}, {'y', '9'},
};

struct NumberedKey {
  unsigned number;
  Key key;
  unsigned modifiers;
};

constexpr NumberedKey tildeKeys[] = {
    {1, Key::home, 0},    {2, Key::insert, 0},   {3, Key::del, 0},     {4, Key::end, 0},
    {5, Key::pageUp, 0},  {6, Key::pageDown, 0}, {7, Key::home, 0},    {8, Key::end, 0},
    {11, Key::f1, 0},     {12, Key::f2, 0},      {13, Key::f3, 0},     {14, Key::f4, 0},
    {15, Key::f5, 0},     {17, Key::f6, 0},      {18, Key::f7, 0},     {19, Key::f8, 0},
    {20, Key::f9, 0},     {21, Key::f10, 0},     {23, Key::f11, 0},    {24, Key::f12, 0},
    {25, Key::f3, shift}, {26, Key::f4, shift},  {28, Key::f5, shift}, {29, Key::f6, shift},
    {31, Key::f7, shift}, {32, Key::f8, shift},  {33, Key::f9, shift}, {34, Key::f10, shift},
};

// rxvt ends its numbered sequences with a byte that tells the modifiers.
struct FinalModifiers {
  unsigned char final;
  unsigned modifiers;
};

constexpr FinalModifiers numberedFinals[] = {
    {'~', 0},
    {'$', shift},
    {'^', ctrl},
    {'@', ctrl | shift},
};

constexpr Key linuxConsoleFunctionKeys[] = {Key::f1, Key::f2, Key::f3, Key::f4, Key::f5};

// Alt with a letter, a digit, - or = gives code 0 and the key's scan code.
struct AltKey {
  unsigned char character;
  unsigned char scanCode;
};

constexpr AltKey altKeys[] = {
    {'q', 16},  {'w', 17},  {'e', 18},  {'r', 19},  {'t', 20},  {'y', 21},  {'u', 22},  {'i', 23},
    {'o', 24},  {'p', 25},  {'a', 30},  {'s', 31},  {'d', 32},  {'f', 33},  {'g', 34},  {'h', 35},
    {'j', 36},  {'k', 37},  {'l', 38},  {'z', 44},  {'x', 45},  {'c', 46},  {'v', 47},  {'b', 48},
    {'n', 49},  {'m', 50},  {'1', 120}, {'2', 121}, {'3', 122}, {'4', 123}, {'5', 124}, {'6', 125},
    {'7', 126}, {'8', 127}, {'9', 128}, {'0', 129}, {'-', 130}, {'=', 131},
};

// Single bytes that stand for another key text: Backspace sends 127 on most
// terminals, a line feed is Enter typed before single-key mode was on, and
// Ctrl-@ (a NUL) was code 0 and scan code 3.
struct ByteKey {
  unsigned char byte;
  const char* key;
  std::size_t size;
};

constexpr ByteKey byteKeys[] = {
    {127, "\x08", 1},
    {10, "\r", 1},
    {0, "\0\x03", 2},
};

Decoded key(std::size_t length, Text text) {
  return {DecodeStatus::key, length, std::move(text)};
}
Decoded dropped(std::size_t length) {
  return {DecodeStatus::dropped, length, Text()};
}
Decoded incomplete() {
  return {DecodeStatus::incomplete, 0, Text()};
}

// The Esc key, then `length` - 1 bytes that make no key sequence with it.
Decoded escFirst(Decoded d) {
  d.escFirst = true;
  return d;
}
Decoded notAKey(std::size_t length) {
  return escFirst(dropped(length));
}
Decoded escKey() {
  return escFirst(key(1, Text(1, '\x1b')));
}

Decoded scanCodeKey(std::size_t length, unsigned char code) {
  if (code == 0) return dropped(length);
  Text text(1, '\0');
  text += static_cast<char>(code);
  return key(length, std::move(text));
}

// The old keyboard let Alt win over Ctrl, and Ctrl over Shift.
Decoded functionKey(std::size_t length, Key k, unsigned modifiers) {
  const ScanCodes& codes = scanCodes[static_cast<unsigned>(k)];
  if (modifiers & alt) return scanCodeKey(length, codes.withAlt);
  if (modifiers & ctrl) return scanCodeKey(length, codes.withCtrl);
  if (modifiers & shift) return scanCodeKey(length, codes.shifted);
  return scanCodeKey(length, codes.plain);
}

// xterm's modifier parameter: 1 + a bit mask of Shift 1, Alt 2, Ctrl 4, Meta 8.
unsigned xtermModifiers(unsigned parameter) {
  if (parameter < 2) return 0;
  const unsigned mask = parameter - 1;
  unsigned modifiers = mask & (shift | alt | ctrl);
  if (mask & 8) modifiers |= alt;
  return modifiers;
}

bool isDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}

struct Parameters {
  unsigned values[2] = {0, 0};
  unsigned count = 0;  // how many were given (an empty one counts)
  bool usable = true;  // false for private markers, sub-parameters, a third value
};

// Decodes ESC [ ... or ESC O ... starting at s[0] == ESC; `introducer` is
// s[1]. `modifiers` come from a prefix already read (Alt for ESC ESC).
Decoded decodeSequence(const unsigned char* s, std::size_t size, bool moreMayFollow,
                       unsigned modifiers) {
  const unsigned char introducer = s[1];
  std::size_t i = 2;
  auto cutOff = [&]() { return moreMayFollow ? incomplete() : notAKey(size); };

  if (introducer == '[' && i < size && s[i] == '[') {
    // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
    if (size < 4) return cutOff();
    const unsigned char f = s[3];
    if (f >= 'A' && f <= 'E') {
      return functionKey(4, linuxConsoleFunctionKeys[f - 'A'], modifiers);
    }
    return f >= 0x40 && f <= 0x7E ? notAKey(4) : notAKey(3);
  }

  Parameters p;
  bool anyParameterByte = false;
  for (; i < size && s[i] >= 0x30 && s[i] <= 0x3F; ++i) {
    if (i >= longestSequence) return notAKey(i);
    const unsigned char c = s[i];
    if (!anyParameterByte) p.count = 1;
    anyParameterByte = true;
    if (isDigit(c)) {
      if (p.count <= 2) {
        unsigned& v = p.values[p.count - 1];
        v = v > 1000 ? v : v * 10 + (c - '0');
      }
    } else if (c == ';') {
      ++p.count;
      if (p.count > 2) p.usable = false;
    } else {
      p.usable = false;
    }
  }
  // Intermediate bytes ('$' ends rxvt's Shift sequences instead).
  for (; i < size && s[i] >= 0x20 && s[i] <= 0x2F && s[i] != '$'; ++i) {
    if (i >= longestSequence) return notAKey(i);
    p.usable = false;
  }
  if (i >= longestSequence) return notAKey(i);
  if (i == size) return cutOff();
  const unsigned char final = s[i];
  const bool isFinal = (final >= 0x40 && final <= 0x7E) || final == '$';
  if (!isFinal) return notAKey(i);  // broken off: the byte is the next key
  const std::size_t length = i + 1;
  if (!p.usable) return notAKey(length);

  if (introducer == '[') {
    for (const FinalModifiers& f : numberedFinals) {
      if (f.final != final) continue;
      if (p.count == 0) return notAKey(length);
      for (const NumberedKey& k : tildeKeys) {
        if (k.number == p.values[0]) {
          return functionKey(length, k.key,
                             modifiers | k.modifiers | f.modifiers |
                                 (p.count == 2 ? xtermModifiers(p.values[1]) : 0));
        }
      }
      return notAKey(length);
    }
  }

  // A letter final: no parameter, or 1 and the modifier, or (older
  // terminals) the modifier alone.
  unsigned given = 0;
  if (p.count == 2) {
    if (p.values[0] > 1) return notAKey(length);
    given = xtermModifiers(p.values[1]);
  } else if (p.count == 1) {
    given = xtermModifiers(p.values[0]);
  }
  const std::span<const FinalKey> finals = introducer == '[' ? std::span<const FinalKey>(csiFinals)
                                                             : std::span<const FinalKey>(ss3Finals);
  for (const FinalKey& f : finals) {
    if (f.final == final) return functionKey(length, f.key, modifiers | f.modifiers | given);
  }
  if (introducer == 'O' && modifiers == 0 && p.count == 0) {
    for (const FinalCharacter& f : ss3Characters) {
      if (f.final == final) return key(length, Text(1, f.character));
    }
  }
  return notAKey(length);
}

Decoded decodeEscape(const unsigned char* bytes, std::size_t size, bool moreMayFollow) {
  if (size == 1) return moreMayFollow ? incomplete() : escKey();
  const unsigned char next = bytes[1];
  if (next == '[' || (next == 'O' && (size > 2 || moreMayFollow))) {
    return decodeSequence(bytes, size, moreMayFollow, 0);
  }
  if (next == esc) {
    // rxvt sends Alt with a cursor or function key as ESC and its sequence.
    if (size == 2) return moreMayFollow ? incomplete() : escKey();
    if (bytes[2] == '[' || bytes[2] == 'O') {
      Decoded inner = decodeSequence(bytes + 1, size - 1, moreMayFollow, alt);
      if (inner.status != DecodeStatus::incomplete) inner.length += 1;
      return inner;
    }
    return escKey();
  }
  unsigned char lower = next;
  if (lower >= 'A' && lower <= 'Z') lower = static_cast<unsigned char>(lower + 32);
  for (const AltKey& a : altKeys) {
    if (a.character == lower) return escFirst(scanCodeKey(2, a.scanCode));
  }
  // Alt with another printable key had no code; Esc followed by a control
  // key (Esc then Enter typed ahead) is the Esc key and then that key.
  if (next >= 0x20 && next < 0x7F) return notAKey(2);
  return escKey();
}

}  // namespace

Decoded decodeKey(const unsigned char* bytes, std::size_t size, bool moreMayFollow) {
  if (size == 0) return incomplete();
  const unsigned char first = bytes[0];
  if (first == esc) return decodeEscape(bytes, size, moreMayFollow);
  for (const ByteKey& b : byteKeys) {
    if (b.byte == first) return key(1, Text(b.key, b.size));
  }
  return key(1, Text(1, static_cast<char>(first)));
}

Decoded decodeUtf8Character(const unsigned char* bytes, std::size_t size, bool moreMayFollow) {
  if (size == 0) return incomplete();
  const std::size_t need = utf8Leads[bytes[0]].length;
  if (need == 0) return dropped(1);
  for (std::size_t i = 1; i < need; ++i) {
    if (i == size) return moreMayFollow ? incomplete() : dropped(size);
    if ((bytes[i] & 0xC0) != 0x80) return dropped(i);
  }
  // Bytes of the right shape may still be no character (an overlong form,
  // a surrogate); they go as one.
  const Utf8Character c = decodeUtf8(bytes, need);
  if (c.length == 0) return dropped(need);
  const int b = cp437FromCodePoint(c.codePoint);
  // Only the characters above ASCII: a typed symbol that the PC screen
  // shows for a control byte is not that control key.
  if (b < 128) return dropped(need);
  return key(need, Text(1, static_cast<char>(b)));
}

}  // namespace kelvndr
