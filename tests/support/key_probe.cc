// Prints the key texts that readKey gives, for the terminal tests.
//
// Each argument is printed first as a line of its own (to see how texts are
// shown), then "Ready". Then every key comes out as its byte values joined
// by ';' ("27", "0;59"), one per line. The key q ends the program. Two keys
// do more: c sets blinking yellow on blue and prints "Colours"; h prints
// "Pending" without ending the line and, bypassing the console, "Held" on
// standard error, then waits for a signal without writing out what the
// console gathered.
#include <unistd.h>

#include <string>

#include "app/error_trap.h"
#include "console/console.h"
#include "console/keyboard.h"
#include "platform/host_files.h"

int main(int argc, char** argv) {
  using namespace kelvndr;
  const ConsoleInput input = startConsole();
  startKeyboard(input.isTerminal, input.utf8);
  runUnderErrorTrap([&] {
    for (int i = 1; i < argc; ++i) printLine(argv[i]);
    printLine("Ready");
    for (;;) {
      flushConsole();
      const std::optional<Text> key = readKey();
      if (!key) return;
      if (key->empty()) {
        waitForInput(1000);
        continue;
      }
      Text shown;
      for (const char c : *key) {
        if (!shown.empty()) shown += ';';
        shown += std::to_string(static_cast<unsigned char>(c));
      }
      printLine(shown);
      if (*key == "q") return;
      if (*key == "c") {
        setTextColours(30, 1);
        printLine("Colours");
      }
      if (*key == "h") {
        printText("Pending");
        (void)!write(2, "Held\r\n", 6);
        for (;;) pause();
      }
    }
  });
}
