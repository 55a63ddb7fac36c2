/*
 * Pins how terminal input bytes become key texts: one byte for a key with a character, or NUL and
 * a scan code for the others. Both decoders get the bytes gathered so far and whether more may
 * follow, and return a status, the number of bytes used and the key text. An incomplete result
 * uses 0 bytes, so the same bytes can be offered again with more behind them. Once nothing more
 * may follow, the input has to be settled as a key or dropped. Tables of rows drive the
 * parameterised tests, one of them for the escFirst flag alone.
 */
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvndr {
namespace {

using namespace std::string_literals;

struct KeyCase {
  // Ends up in the gtest test name, so it has to be unique within its table and made of letters
  // and digits.
  const char* name;
  // Holds its length because input may contain NUL, as in the CtrlAt row. Rows split the literal
  // after \x1b when a hex digit such as a or 1 comes next, since a hex escape swallows all hex
  // digits that follow it.
  std::string bytes;
  // False means the wait for further bytes is over: a lone Esc is incomplete with true and the Esc
  // key with false.
  bool moreMayFollow;
  DecodeStatus status;
  // Bytes used up by the result. It is 0 while incomplete and at least 1 for a dropped row, so a
  // reader can step past input that gives no key.
  std::size_t length;
  std::string key;
};

// Builds the two-byte text of a key without a character. The NUL is made by count, because a plain
// "\0" literal would convert to an empty string. Codes above 127, such as 129 for Alt0, still fit
// the one byte after the cast.
std::string scan(int code) {
  return std::string(1, '\0') + static_cast<char>(code);
}

// gtest finds this function through the argument's namespace and prints the row's name in failure
// messages instead of a dump of its bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.name;
}

class DecodeKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DecodeKeyTest, GivesTheKeyTextOfTheOldKeyboard) {
  const KeyCase& c = GetParam();
  const Decoded d = decodeKey(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                              c.bytes.size(), c.moreMayFollow);
  EXPECT_EQ(d.status, c.status);
  EXPECT_EQ(d.length, c.length);
  EXPECT_EQ(d.key, c.key);
}

// Short names that keep the table rows on one line. In a row's initialiser, key means this
// constant and not the struct member.
constexpr auto key = DecodeStatus::key;
constexpr auto dropped = DecodeStatus::dropped;
constexpr auto incomplete = DecodeStatus::incomplete;

// An xterm modifier parameter is 1 plus a sum of Shift 1, Alt 2, Ctrl 4 and Meta 8. Alt or Meta
// wins over Ctrl, and Ctrl over Shift: 6 is Ctrl with Shift and gives Ctrl F1, 94, while 7 is Alt
// with Ctrl and gives Alt F1, 104. Lengths matter as much as keys: \x1b[1\r drops only 3 bytes, so
// the Enter is left for the next call. A sequence without an end is dropped at 16 bytes even
// though more may follow, or it would hold up the input forever.
const KeyCase keyCases[] = {
    // Keys with a character.
    {"Enter", "\r", true, key, 1, "\r"},
    {"LineFeedIsEnter", "\n", true, key, 1, "\r"},
    {"Backspace127", "\x7f", true, key, 1, "\b"},
    {"CtrlH", "\b", true, key, 1, "\b"},
    {"Tab", "\t", true, key, 1, "\t"},
    {"CtrlC", "\x03", true, key, 1, "\x03"},
    {"CtrlZ", "\x1a", true, key, 1, "\x1a"},
    {"CtrlAt", "\0"s, true, key, 1, scan(3)},
    {"Letter", "y", true, key, 1, "y"},
    {"OnlyFirstKeyOfSeveral", "ab", true, key, 1, "a"},
    {"HighByte", "\x82", true, key, 1, "\x82"},
    // Esc alone, or with what follows.
    {"LoneEscWaits", "\x1b", true, incomplete, 0, ""},
    {"LoneEscAfterDelay", "\x1b", false, key, 1, "\x1b"},
    {"EscThenEnterTypedAhead", "\x1b\r", true, key, 1, "\x1b"},
    {"EscEscAfterDelay", "\x1b\x1b", false, key, 1, "\x1b"},
    {"EscEscWaits", "\x1b\x1b", true, incomplete, 0, ""},
    {"EscThenEscLetter", "\x1b\x1bq", true, key, 1, "\x1b"},
    // Alt with a letter or digit: the row scan codes.
    {"AltA",
     "\x1b"
     "a",
     true, key, 2, scan(30)},
    {"AltShiftA",
     "\x1b"
     "A",
     true, key, 2, scan(30)},
    {"AltQ", "\x1bq", true, key, 2, scan(16)},
    {"AltP", "\x1bp", true, key, 2, scan(25)},
    {"AltL", "\x1bl", true, key, 2, scan(38)},
    {"AltZ", "\x1bz", true, key, 2, scan(44)},
    {"AltM", "\x1bm", true, key, 2, scan(50)},
    {"Alt1",
     "\x1b"
     "1",
     true, key, 2, scan(120)},
    {"Alt0",
     "\x1b"
     "0",
     true, key, 2, scan(129)},
    {"AltMinus", "\x1b-", true, key, 2, scan(130)},
    {"AltO", "\x1bO", false, key, 2, scan(24)},
    {"AltPunctuationHasNoCode", "\x1b,", true, dropped, 2, ""},
    // xterm and VT100 cursor keys and F1 to F4.
    {"Up", "\x1b[A", true, key, 3, scan(72)},
    {"Down", "\x1b[B", true, key, 3, scan(80)},
    {"Right", "\x1b[C", true, key, 3, scan(77)},
    {"Left", "\x1b[D", true, key, 3, scan(75)},
    {"Home", "\x1b[H", true, key, 3, scan(71)},
    {"End", "\x1b[F", true, key, 3, scan(79)},
    {"UpSs3", "\x1bOA", true, key, 3, scan(72)},
    {"HomeSs3", "\x1bOH", true, key, 3, scan(71)},
    {"F1Ss3", "\x1bOP", true, key, 3, scan(59)},
    {"F4Ss3", "\x1bOS", true, key, 3, scan(62)},
    {"F2Csi", "\x1b[Q", true, key, 3, scan(60)},
    {"ShiftTab", "\x1b[Z", true, key, 3, scan(15)},
    // Numbered keys.
    {"HomeConsole", "\x1b[1~", true, key, 4, scan(71)},
    {"Insert", "\x1b[2~", true, key, 4, scan(82)},
    {"Delete", "\x1b[3~", true, key, 4, scan(83)},
    {"EndConsole", "\x1b[4~", true, key, 4, scan(79)},
    {"PageUp", "\x1b[5~", true, key, 4, scan(73)},
    {"PageDown", "\x1b[6~", true, key, 4, scan(81)},
    {"HomeRxvt", "\x1b[7~", true, key, 4, scan(71)},
    {"EndRxvt", "\x1b[8~", true, key, 4, scan(79)},
    {"F1Numbered", "\x1b[11~", true, key, 5, scan(59)},
    {"F4Numbered", "\x1b[14~", true, key, 5, scan(62)},
    {"F5", "\x1b[15~", true, key, 5, scan(63)},
    {"F6", "\x1b[17~", true, key, 5, scan(64)},
    {"F10", "\x1b[21~", true, key, 5, scan(68)},
    {"F11Dropped", "\x1b[23~", true, dropped, 5, ""},
    {"F12Dropped", "\x1b[24~", true, dropped, 5, ""},
    {"ShiftF3Rxvt", "\x1b[25~", true, key, 5, scan(86)},
    {"ShiftF10Rxvt", "\x1b[34~", true, key, 5, scan(93)},
    // The Linux console's F1 to F5.
    {"F1Console", "\x1b[[A", true, key, 4, scan(59)},
    {"F5Console", "\x1b[[E", true, key, 4, scan(63)},
    {"ConsoleCutOff", "\x1b[[", false, dropped, 3, ""},
    {"ConsoleWaits", "\x1b[[", true, incomplete, 0, ""},
    // xterm modifiers.
    {"ShiftF1", "\x1b[1;2P", true, key, 6, scan(84)},
    {"CtrlF1", "\x1b[1;5P", true, key, 6, scan(94)},
    {"AltF1", "\x1b[1;3P", true, key, 6, scan(104)},
    {"MetaF1IsAlt", "\x1b[1;9P", true, key, 6, scan(104)},
    {"CtrlShiftF1IsCtrl", "\x1b[1;6P", true, key, 6, scan(94)},
    {"AltCtrlF1IsAlt", "\x1b[1;7P", true, key, 6, scan(104)},
    {"ShiftF5", "\x1b[15;2~", true, key, 7, scan(88)},
    {"CtrlF10", "\x1b[21;5~", true, key, 7, scan(103)},
    {"AltF10", "\x1b[21;3~", true, key, 7, scan(113)},
    {"ShiftUpIsUp", "\x1b[1;2A", true, key, 6, scan(72)},
    {"CtrlLeft", "\x1b[1;5D", true, key, 6, scan(115)},
    {"CtrlRight", "\x1b[1;5C", true, key, 6, scan(116)},
    {"CtrlEnd", "\x1b[1;5F", true, key, 6, scan(117)},
    {"CtrlHome", "\x1b[1;5H", true, key, 6, scan(119)},
    {"CtrlPageDown", "\x1b[6;5~", true, key, 6, scan(118)},
    {"CtrlPageUp", "\x1b[5;5~", true, key, 6, scan(132)},
    {"CtrlUpDropped", "\x1b[1;5A", true, dropped, 6, ""},
    {"AltLeftDropped", "\x1b[1;3D", true, dropped, 6, ""},
    {"CtrlDeleteDropped", "\x1b[3;5~", true, dropped, 6, ""},
    {"CtrlF1OldStyle", "\x1bO5P", true, key, 4, scan(94)},
    // rxvt modifiers.
    {"ShiftF1Rxvt", "\x1b[11$", true, key, 5, scan(84)},
    {"CtrlF1Rxvt", "\x1b[11^", true, key, 5, scan(94)},
    {"CtrlShiftF3IsCtrl", "\x1b[25^", true, key, 5, scan(96)},
    {"CtrlPageUpRxvt", "\x1b[5^", true, key, 4, scan(132)},
    {"ShiftLeftRxvt", "\x1b[d", true, key, 3, scan(75)},
    {"CtrlLeftRxvt", "\x1bOd", true, key, 3, scan(115)},
    {"CtrlUpRxvtDropped", "\x1bOa", true, dropped, 3, ""},
    {"AltF1Rxvt", "\x1b\x1b[11~", true, key, 6, scan(104)},
    {"AltUpRxvtDropped", "\x1b\x1b[A", true, dropped, 4, ""},
    // The keypad in application mode.
    {"KeypadEnter", "\x1bOM", true, key, 3, "\r"},
    {"KeypadSeven", "\x1bOw", true, key, 3, "7"},
    // Sequences waiting for more, cut off, unknown or broken.
    {"CsiWaits", "\x1b[", true, incomplete, 0, ""},
    {"CsiCutOff", "\x1b[", false, dropped, 2, ""},
    {"ParametersWait", "\x1b[1;5", true, incomplete, 0, ""},
    {"ParametersCutOff", "\x1b[1;5", false, dropped, 5, ""},
    {"Ss3Waits", "\x1bO", true, incomplete, 0, ""},
    {"Ss3CutOff", "\x1bO1;", false, dropped, 4, ""},
    {"AltPrefixCutOff", "\x1b\x1b[", false, dropped, 3, ""},
    {"UnknownFinal", "\x1b[1;5Y", true, dropped, 6, ""},
    {"UnknownNumber", "\x1b[99~", true, dropped, 5, ""},
    {"MouseReportDropped", "\x1b[<0;3;4M", true, dropped, 9, ""},
    {"ThirdParameterDropped", "\x1b[27;5;13~", true, dropped, 10, ""},
    {"BrokenByControlByte", "\x1b[1\r", true, dropped, 3, ""},
    {"UnknownSequenceThenKey", "\x1b[99~x", true, dropped, 5, ""},
    {"KeyThenMore", "\x1b[Ax", true, key, 3, scan(72)},
    {"EndlessSequenceDropped", "\x1b[11111111111111111111", true, dropped, 16, ""},
};

// The generator names each test after its row, so a failure shows as CtrlF1 and not as an index.
INSTANTIATE_TEST_SUITE_P(Keys, DecodeKeyTest, ::testing::ValuesIn(keyCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(DecodeKeyTest, SequenceArrivingInPiecesIsOneKey) {
  const std::string whole = "\x1b[1;5P";
  // Offers the same buffer with 1 to 5 of its 6 bytes. A decision at any of these sizes would
  // break the key apart and leave its tail to be read as typed characters.
  for (std::size_t size = 1; size < whole.size(); ++size) {
    const Decoded part =
        decodeKey(reinterpret_cast<const unsigned char*>(whole.data()), size, true);
    EXPECT_EQ(part.status, DecodeStatus::incomplete) << size << " bytes";
  }
  const Decoded d =
      decodeKey(reinterpret_cast<const unsigned char*>(whole.data()), whole.size(), true);
  // The full six bytes give Ctrl F1, the same text as the CtrlF1 row.
  EXPECT_EQ(d.key, scan(94));
}

struct EscFirstCase {
  const char* name;
  std::string bytes;
  bool moreMayFollow;
  // Independent of status and key. Esc followed by 1 decodes as Alt 1 in the first table, yet
  // counts as Esc here; F11 is dropped there, yet is not Esc here.
  bool escFirst;
};

void PrintTo(const EscFirstCase& c, std::ostream* os) {
  *os << c.name;
}

class EscFirstTest : public ::testing::TestWithParam<EscFirstCase> {};

// Whether the bytes begin with the Esc key itself, which a question takes as
// Esc, or are a whole key sequence, whatever its key text.
TEST_P(EscFirstTest, TellsTheEscKeyFromAKeySequence) {
  const EscFirstCase& c = GetParam();
  const Decoded d = decodeKey(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                              c.bytes.size(), c.moreMayFollow);
  // The flag is compared only for settled input, so no row may end incomplete. That is why a lone
  // Esc, Esc Esc, Esc O and a bare \x1b[ are given with moreMayFollow false.
  EXPECT_NE(d.status, DecodeStatus::incomplete);
  EXPECT_EQ(d.escFirst, c.escFirst);
}

// What decides is whether the sequence belongs to a key at all, not whether that key has a code.
// \x1b[1;5A is Ctrl Up, dropped but a real key, so false; \x1b[1;5Y has the same form, but its
// final letter belongs to no key, so true.
const EscFirstCase escFirstCases[] = {
    {"LoneEsc", "\x1b", false, true},
    {"EscThenLetter",
     "\x1b"
     "e",
     true, true},
    {"EscThenCapital",
     "\x1b"
     "E",
     true, true},
    {"EscThenDigit",
     "\x1b"
     "1",
     true, true},
    {"EscThenPunctuation", "\x1b,", true, true},
    {"EscThenEnter", "\x1b\r", true, true},
    {"EscThenUtf8Letter", "\x1b\xc3\xa9", true, true},
    {"EscThenEscAfterDelay", "\x1b\x1b", false, true},
    {"EscThenO", "\x1bO", false, true},
    {"CsiCutOff", "\x1b[", false, true},
    {"CsiThenLetterOfNoKey", "\x1b[x", true, true},
    {"Ss3ThenLetterOfNoKey", "\x1bOz", true, true},
    {"CsiBrokenByEnter", "\x1b[1\r", true, true},
    {"CsiNumberOfNoKey", "\x1b[99~", true, true},
    {"CsiPrivateMarker", "\x1b[<0;3;4M", true, true},
    {"CsiFinalOfNoKey", "\x1b[1;5Y", true, true},
    {"ConsoleFunctionOfNoKey", "\x1b[[x", true, true},
    {"RxvtAltPrefixThenNoKey", "\x1b\x1b[x", true, true},
    {"Up", "\x1b[A", true, false},
    {"F1", "\x1bOP", true, false},
    {"F5", "\x1b[15~", true, false},
    {"CtrlLeft", "\x1b[1;5D", true, false},
    {"KeypadEnter", "\x1bOM", true, false},
    // Whole key sequences of keys the old keyboard had no code for.
    {"F11", "\x1b[23~", true, false},
    {"CtrlUp", "\x1b[1;5A", true, false},
    {"KeypadFive", "\x1b[E", true, false},
    {"KeypadFiveConsole", "\x1b[G", true, false},
    {"AltUpRxvt", "\x1b\x1b[A", true, false},
    {"Letter", "e", true, false},
};

// The prefix Keys can be used a second time because the suite name after it differs.
INSTANTIATE_TEST_SUITE_P(Keys, EscFirstTest, ::testing::ValuesIn(escFirstCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Same shape as KeyCase, but its rows go to decodeUtf8Character.
struct Utf8Case {
  const char* name;
  std::string bytes;
  bool moreMayFollow;
  DecodeStatus status;
  std::size_t length;
  // A single code page 437 byte, or empty when the row is dropped or incomplete.
  std::string key;
};

void PrintTo(const Utf8Case& c, std::ostream* os) {
  *os << c.name;
}

class DecodeUtf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(DecodeUtf8Test, GivesTheCodePage437Byte) {
  const Utf8Case& c = GetParam();
  const Decoded d = decodeUtf8Character(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                        c.bytes.size(), c.moreMayFollow);
  EXPECT_EQ(d.status, c.status);
  EXPECT_EQ(d.length, c.length);
  EXPECT_EQ(d.key, c.key);
}

// The bytes \xc3\xa9 carry code point E9 and give \x82. The overlong \xe0\x83\xa9 carries the same
// E9 in three bytes, and all three are dropped together. A broken character uses up only its own
// bytes: in \xc3q the length is 1, so the q is still there to be read as a key. Glyphs whose byte
// would be a control key are dropped too, so a typed symbol cannot act as Ctrl A or Delete.
const Utf8Case utf8Cases[] = {
    {"EAcute", "\xc3\xa9", true, key, 2, "\x82"},
    // The first byte above ASCII, and the house, the glyph of 127: that is
    // Delete, no character a person types.
    {"CCedillaIs128", "\xc3\x87", true, key, 2, "\x80"},
    {"HouseIsNotDelete", "\xe2\x8c\x82", true, dropped, 3, ""},
    {"Sharp", "\xc3\x9f", true, key, 2, "\xe1"},
    {"BoxCorner", "\xe2\x95\x94", true, key, 3, "\xc9"},
    {"NoBreakSpace", "\xc2\xa0", true, key, 2, "\xff"},
    {"HalfWaits", "\xe2\x95", true, incomplete, 0, ""},
    {"HalfCutOff", "\xe2\x95", false, dropped, 2, ""},
    {"NotInCodePage", "\xe2\x82\xac", true, dropped, 3, ""},
    {"SmileyIsNotCtrlA", "\xe2\x98\xba", true, dropped, 3, ""},
    {"StrayContinuation", "\xa9", true, dropped, 1, ""},
    {"BrokenByAscii", "\xc3q", true, dropped, 1, ""},
    // The form of an e acute too long by a byte is no character.
    {"OverlongFormDropped", "\xe0\x83\xa9", true, dropped, 3, ""},
};

INSTANTIATE_TEST_SUITE_P(Characters, DecodeUtf8Test, ::testing::ValuesIn(utf8Cases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace kelvndr
