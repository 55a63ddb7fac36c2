#include "quote/message_reading.h"
#include "app/error_trap.h"
namespace kelvndr {
void enterQuoteMode(const Text&) { endProgram(); }
}  // namespace kelvndr
