// Temporary console: redirected output only.
#include "services/console.h"

#include <unistd.h>

#include "app/error_trap.h"

namespace kelvndr {
namespace {
int column = 1;
void endLine() {
  (void)!write(1, "\r\n", 2);
  column = 1;
}
void item(const Text& t) {
  const int room = 80 - (column - 1);
  if (column != 1 && !(t.size() < 256 && static_cast<int>(t.size()) <= room)) endLine();
  (void)!write(1, t.data(), t.size());
  column += static_cast<int>(t.size());
}
}  // namespace
void startConsole() {}
void stopConsole() {}
void printText(const Text& t) { item(t); }
void printLine(const Text& t) {
  item(t);
  endLine();
}
void printNumber(std::int16_t v) {
  Text t(1, v < 0 ? '-' : ' ');
  t += std::to_string(v < 0 ? -static_cast<int>(v) : v);
  t += ' ';
  item(t);
}
Text readKey() {
  char c;
  if (read(0, &c, 1) != 1) endProgram();
  if (c == '\n') c = '\r';
  return Text(1, c);
}
void waitForInput(int) {}
void setTextColours(int f, int b) {
  if (f < 0 || f > 31 || b < 0 || b > 15) raiseError(5);
}
bool consoleIsInteractive() { return false; }
void discardTypedAhead() {}
void waitForAnyKey() {}
int currentColumn() { return column; }
}  // namespace kelvndr
