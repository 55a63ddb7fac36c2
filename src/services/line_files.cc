// placeholder
#include "services/line_files.h"
#include "app/error_trap.h"
namespace kelvndr {
void openForReading(const Text&, int) { raiseError(53); }
void openForWriting(const Text&, int) { raiseError(75); }
void openForAppending(const Text& name, int n) { openForAppending(name, n, name); }
void openForAppending(const Text&, int, const Text&) { raiseError(75); }
bool atEnd(int) { return true; }
Text readLine(int) { raiseError(62); }
void writeText(int, const Text&) { raiseError(52); }
void writeLine(int, const Text&) { raiseError(52); }
void closeFile(int) {}
void closeAllFiles() {}
void abandonAllFiles() {}
}  // namespace kelvndr
