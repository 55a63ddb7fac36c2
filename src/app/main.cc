// kelvndr: quotes a captured message for a reply, or signs a reply with the
// user's name and the date and time.

#include "app/error_trap.h"
#include "app/startup.h"
#include "console/console.h"
#include "console/keyboard.h"
#include "platform/descriptor_io.h"

int main(int argc, char** argv) {
  kelvndr::guardStandardDescriptors();
  const kelvndr::ConsoleInput input = kelvndr::startConsole();
  kelvndr::startKeyboard(input.isTerminal, input.utf8);
  kelvndr::runUnderErrorTrap([&] { kelvndr::runProgram(argc, argv); });
}
