#include "stamp/signature_stamp.h"
#include "app/error_trap.h"
namespace kelvndr {
void enterStampMode(int) { endProgram(); }
}  // namespace kelvndr
