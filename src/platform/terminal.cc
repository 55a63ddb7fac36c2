// Placeholder until the terminal layer is written.
#include "platform/terminal.h"

#include <signal.h>

namespace kelvndr {
namespace {
void (*signalCleanup)() = nullptr;
}
void setSignalCleanup(void (*cleanup)()) { signalCleanup = cleanup; }
void blockFatalSignals() {}
void unblockFatalSignals() {}
}  // namespace kelvndr
