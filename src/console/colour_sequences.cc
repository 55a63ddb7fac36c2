/*
 * Translates a PC colour pair into one terminal sequence, appending parameters to a leading reset.
 */
#include "console/colour_sequences.h"

namespace kelvndr {

namespace {

// SGR numbers of the PC's 16 colours (PC 1 is blue, SGR 1 is red).
constexpr int foregroundSgr[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
constexpr int backgroundSgr[8] = {40, 44, 42, 46, 41, 45, 43, 47};

}  // namespace

void buildColourSequence(char* out, int foreground, int background) {
  constexpr int defaultForeground = 7;
  constexpr int defaultBackground = 0;
  char* p = out;
  // Writes exactly two digits, so the tables may hold 10 to 99.
  auto add = [&p](int sgr) {
    *p++ = ';';
    *p++ = static_cast<char>('0' + sgr / 10);
    *p++ = static_cast<char>('0' + sgr % 10);
  };
  for (const char* s = "\x1b[0"; *s != '\0'; ++s) *p++ = *s;
  // Neither colour may be negative, since % would then give a negative index. Foreground 30 on
  // background 1 becomes "\x1b[0;93;44;5m".
  if (foreground % 16 != defaultForeground) add(foregroundSgr[foreground % 16]);
  if (background % 8 != defaultBackground) add(backgroundSgr[background % 8]);
  if (foreground >= 16) {
    *p++ = ';';
    *p++ = '5';
  }
  *p++ = 'm';
  *p = '\0';
}

}  // namespace kelvndr
