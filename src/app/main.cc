// kelvndr: quotes a captured message for a reply, or signs a reply with the
// user's name and the date and time.

#include "app/error_trap.h"
#include "app/startup.h"

namespace {
int argCount = 0;
char** args = nullptr;
}  // namespace

int main(int argc, char** argv) {
  kelvndr::installErrorTrap();
  argCount = argc;
  args = argv;
  kelvndr::runUnderErrorTrap([] {
    kelvndr::setRawTail(argCount, args);
    kelvndr::startProgram();
  });
}
